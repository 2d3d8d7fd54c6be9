#include "clsField.h"

// Every text starts empty and every number at 0.
clsField::clsField() = default;
