// The peer searches: OpenCV does the work; this file only turns their frames and orders into ours.
#include "tools/bench/PeerSearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "recognition/core/BitmapBytes.h"

namespace vesk::bench::peer {
namespace {

cv::Mat Scores(const cv::Mat& screen, const cv::Mat& needle) {
    cv::Mat scores;
    cv::matchTemplate(screen, needle, scores, cv::TM_SQDIFF);
    return scores;
}

}  // namespace

cv::Mat TopDown(ByteView bitmap) {
    const recognition::BitmapInfo info = recognition::GetBitmapInfo(bitmap);
    if (info.bitsPerPixel == 0 || info.bytesPerPixel != 3) return {};
    // The rows as the length holds them: padded to 4 bytes, or packed.
    const std::size_t rowBytes = static_cast<std::size_t>(info.width) * 3;
    const std::size_t stride = (bitmap.size() - 54) / static_cast<std::size_t>(info.height);
    if (stride < rowBytes) return {};
    cv::Mat screen(info.height, info.width, CV_8UC3);
    // Stored rows run bottom-up; the matrix's first row is the top of the picture.
    for (int row = 0; row < info.height; ++row)
        std::memcpy(screen.ptr(row), bitmap.data() + 54 + static_cast<std::size_t>(info.height - 1 - row) * stride,
                    rowBytes);
    return screen;
}

// TM_SQDIFF sums squared byte differences, a whole number, but OpenCV reaches it through a float correlation:
// over the grey screen of peer-image-uniform it gives 35.75 for a true 36. No limit on the score tells 0 from
// 1 then, so the minimum only names the place, and the place's pixels say whether the minimum is zero.
FoundPoint MatchTemplateExact(const cv::Mat& screen, const cv::Mat& needle) {
    if (needle.empty() || needle.rows > screen.rows || needle.cols > screen.cols) return recognition::notFound;
    cv::Point at;
    cv::minMaxLoc(Scores(screen, needle), nullptr, nullptr, &at);
    if (cv::norm(screen(cv::Rect(at.x, at.y, needle.cols, needle.rows)), needle, cv::NORM_INF) != 0)
        return recognition::notFound;
    return {at.x, at.y + needle.rows - 1};
}

int CandidatePlaces(const cv::Mat& screen, const cv::Mat& needle) {
    if (needle.empty() || needle.rows > screen.rows || needle.cols > screen.cols) return 0;
    return cv::countNonZero(Scores(screen, needle) < 1.0);
}

FoundPoint InRangeFirst(const cv::Mat& screen, Color color, int tolerance) {
    tolerance = std::clamp(tolerance, 0, 255);  // below 1 is exact, as ours
    const int channel[3] = {static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                            static_cast<int>(color & 0xFF)};
    cv::Scalar low, high;
    for (int i = 0; i < 3; ++i) {
        low[i] = std::max(0, channel[i] - tolerance);
        high[i] = std::min(255, channel[i] + tolerance);
    }
    cv::Mat mask;
    cv::inRange(screen, low, high, mask);
    std::vector<cv::Point> hits;
    cv::findNonZero(mask, hits);
    if (hits.empty()) return recognition::notFound;
    // findNonZero lists the hits row by row from the top, each row left to right; ours count from the bottom
    // row up. The first of ours is therefore the leftmost hit of the lowest row: the start of the last run of
    // equal rows in the list.
    std::size_t first = hits.size() - 1;
    while (first > 0 && hits[first - 1].y == hits.back().y) --first;
    return {hits[first].x, hits[first].y};
}

}  // namespace vesk::bench::peer
