// OpenCV's template match and colour range, called as the tools built on them call them, with their answers
// given as the points our searches report so that the two can be compared.
#pragma once

#include <opencv2/core.hpp>

#include "recognition/core/RecognitionTypes.h"

namespace vesk::bench::peer {

using recognition::ByteView;
using recognition::Color;
using recognition::FoundPoint;

// A 24-bit BMP image as those tools hold a screenshot: a top-down matrix of blue, green, red pixels (a copy).
// Empty for anything else.
cv::Mat TopDown(ByteView bitmap);

// matchTemplate (TM_SQDIFF), minMaxLoc and a test for a zero minimum. The place comes back as
// FindImageInBitmap reports it: the screen pixel under the needle's bottom-left pixel.
FoundPoint MatchTemplateExact(const cv::Mat& screen, const cv::Mat& needle);
// The places whose score is below 1: every exact fit, whatever the rounding, and perhaps a near one. Where the
// needle fits more than once the peer and ours may name different places (minMaxLoc's first minimum against
// our lowest row), so the checks make sure there is at most one.
int CandidatePlaces(const cv::Mat& screen, const cv::Mat& needle);

// inRange and findNonZero over the whole screen; of the pixels within tolerance of the colour in each
// channel, the one FindColorInBitmap reports: the leftmost of the lowest row.
FoundPoint InRangeFirst(const cv::Mat& screen, Color color, int tolerance);

}  // namespace vesk::bench::peer
