#!/usr/bin/python3
# Turns the half-precision subject model into single precision and keeps only what its final mask needs.
# Usage: convert-subject-model.py IN.onnx OUT.onnx
import sys
import numpy as np
import onnx
from onnx import TensorProto, numpy_helper

src, dst = sys.argv[1:3]
model = onnx.load(src)
graph = model.graph
F16, F32 = TensorProto.FLOAT16, TensorProto.FLOAT


def widen(tensor):
    if tensor.data_type == F16:
        tensor.CopyFrom(numpy_helper.from_array(numpy_helper.to_array(tensor).astype(np.float32), tensor.name))


for init in graph.initializer:
    widen(init)
for node in graph.node:
    for attribute in node.attribute:
        if node.op_type == 'Cast' and attribute.name == 'to' and attribute.i == F16:
            attribute.i = F32
        if attribute.type == onnx.AttributeProto.TENSOR:
            widen(attribute.t)
for value in list(graph.input) + list(graph.output) + list(graph.value_info):
    if value.type.tensor_type.elem_type == F16:
        value.type.tensor_type.elem_type = F32

# Only the final mask is read: keep the nodes it depends on, in dependency order (the half-precision
# converter appended its casts at the end of the list).
producer = {output: index for index, node in enumerate(graph.node) for output in node.output}
order, state = [], {}
stack = [(producer['output'], False)]
while stack:
    index, expanded = stack.pop()
    if expanded:
        if state[index] != 'done':
            state[index] = 'done'
            order.append(index)
        continue
    if index in state:
        continue
    state[index] = 'open'
    stack.append((index, True))
    for name in graph.node[index].input:
        if name in producer and producer[name] not in state:
            stack.append((producer[name], False))
needed = {name for index in order for name in graph.node[index].input}
nodes = [graph.node[index] for index in order]
initializers = [init for init in graph.initializer if init.name in needed]
outputs = [value for value in graph.output if value.name == 'output']
del graph.node[:], graph.initializer[:], graph.output[:]
graph.node.extend(nodes)
graph.initializer.extend(initializers)
graph.output.extend(outputs)
del graph.value_info[:]
onnx.checker.check_model(model)
onnx.save(model, dst)
