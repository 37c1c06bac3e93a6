#include "numerics/errors.h"

// Anchors the vtable of the exception hierarchy in one translation unit.
KavlaError::~KavlaError() = default;
