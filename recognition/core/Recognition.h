// Everything the pure screen-recognition core offers, for the recognizer facade to include at once.
#pragma once

#include "recognition/core/BitmapBytes.h"
#include "recognition/core/ByteSearch.h"
#include "recognition/core/ColorMath.h"
#include "recognition/core/ColorSearch.h"
#include "recognition/core/ImageSearch.h"
#include "recognition/core/RecognitionTypes.h"
