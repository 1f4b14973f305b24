#pragma once

// What the app and vantor-subject-model, the process that runs a model the build does not know, say to each other
// over the stream socket the program finds as kSubjectModelSocket. Each request is a header and its payload; each
// is answered by a reply header, its error text and, for a mask, the mask. Both ends are this build on this
// machine, so the headers go as they lie in memory.

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>

// The socket's descriptor in the model's process.
constexpr int kSubjectModelSocket = 3;
// A model file far larger than the installed one (176 MB) is no model of ours.
constexpr uint64_t kSubjectModelMaximumBytes = uint64_t(1) << 30;
// The longest error text a reply carries.
constexpr uint32_t kSubjectModelMaximumError = 511;

enum class SubjectModelRequestKind : uint32_t {
    // Reads the model from the payload's bytes for `threads` inference threads, in place of any read before.
    Read = 1,
    // The mask of a photo of width x height pixels, 4 bytes each, rows packed, as the payload.
    Mask = 2,
};

struct SubjectModelRequest {
    SubjectModelRequestKind kind;
    int32_t threads;
    int32_t width;
    int32_t height;
    uint64_t payloadSize;
};

struct SubjectModelReply {
    // 0 when done; else the error text says why.
    int32_t status;
    uint32_t errorSize;
};

// The whole of `size` bytes sent on the socket, or false when the other end went.
inline bool sendWhole(int socket, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size) {
        ssize_t count = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes += count;
        size -= size_t(count);
    }
    return true;
}

// The whole of `size` bytes read from the socket, or false when the other end went first.
inline bool receiveWhole(int socket, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size) {
        ssize_t count = ::recv(socket, bytes, size, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes += count;
        size -= size_t(count);
    }
    return true;
}
