/*
 * Forward-declares photo editing types, so that headers can use pointers and references to them
 * without their definitions.
 */
#pragma once

#include "gpu/Forward.h"
#include "platform/base/Forward.h"
#include "platform/gfx/Forward.h"

enum class LM_ADJUST_TYPE;
enum class LM_FILTER_TYPE;
class LMAdjustItem;
class LMEffectFilter;
class LMEffectTextureLoader;
class LMPhotoEffectChain;
class LMPhotoEffectChainHost;
class LMEffectChainCell;
class LMEffectChainCollage;
