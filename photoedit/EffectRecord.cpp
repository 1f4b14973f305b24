#include "photoedit/EffectRecord.h"

bool isApplicableEffect(const base::Json& effect)
{
    auto* steps = base::member(effect, "Effect");
    return steps && base::isArrayOfObjects(*steps);
}
