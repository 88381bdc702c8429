// The main window's description: caption, size, controls in their stored order and the event bindings.
#pragma once
#include "app/Form.h"

namespace vesk {

FormDescription MainFormDescription();

}  // namespace vesk
