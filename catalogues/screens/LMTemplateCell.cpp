/*
 * Defines the constructor; loading and layout come from the base class.
 */
#include "catalogues/screens/LMTemplateCell.h"

LMTemplateCell::LMTemplateCell() = default;
