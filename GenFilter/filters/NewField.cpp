/*
 * Defines the root's virtual destructor out of line, with the default body.
 */
#include "NewField.h"

NewField::~NewField() = default;
