#include "ui/widgets/SteelTexture.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int n = SteelTexture::tileSize;
constexpr juce::int64 cacheHash = 0x5a6f6c74'53746531; // only this file puts an image under it

// Box blur of one row or column with wrap-around, so that the result stays periodic.
std::vector<float> circularBlur(const std::vector<float>& in, int radius)
{
    const int size = static_cast<int>(in.size());
    std::vector<float> out(in.size());
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i)
        sum += in[static_cast<size_t>((i + size) % size)];
    const double scale = 1.0 / (2 * radius + 1);
    for (int i = 0; i < size; ++i)
    {
        out[static_cast<size_t>(i)] = static_cast<float>(sum * scale);
        sum += in[static_cast<size_t>((i + radius + 1) % size)] - in[static_cast<size_t>((i - radius + size) % size)];
    }
    return out;
}

// White noise smoothed twice with the radius, scaled to unit RMS.
std::vector<float> streaks(juce::Random& random, int radius)
{
    std::vector<float> noise(static_cast<size_t>(n));
    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;
    if (radius > 0)
        noise = circularBlur(circularBlur(noise, radius), radius);
    double power = 0.0;
    for (auto v : noise)
        power += v * v;
    const auto rms = static_cast<float>(std::sqrt(power / n));
    for (auto& v : noise)
        v /= rms;
    return noise;
}

juce::Image makeTile()
{
    juce::Random random(0x7a6f6c74); // fixed: the texture is the same in every run
    // Rows differ in brightness a little, smoothed over neighbouring rows: the grain.
    const auto rowLevel = circularBlur(streaks(random, 0), 1);

    juce::Image tile(juce::Image::RGB, n, n, false);
    juce::Image::BitmapData pixels(tile, juce::Image::BitmapData::writeOnly);
    const float twoPi = juce::MathConstants<float>::twoPi;
    for (int y = 0; y < n; ++y)
    {
        // Long and short brush marks along each row, and a fine sparkle.
        const auto longMarks = streaks(random, 24);
        const auto shortMarks = streaks(random, 3);
        const auto sparkle = streaks(random, 0);
        for (int x = 0; x < n; ++x)
        {
            const auto i = static_cast<size_t>(x);
            // A soft sheen across the tile, one period of it per tile so that it wraps.
            const float sheen = 2.5f * std::sin(twoPi * (static_cast<float>(x) + 2.0f * static_cast<float>(y)) / n);
            const float level = 206.0f + sheen + 3.5f * rowLevel[static_cast<size_t>(y)] + 4.0f * longMarks[i]
                                + 2.0f * shortMarks[i] + 1.5f * sparkle[i];
            const auto channel = [level](float offset) {
                return static_cast<juce::uint8>(juce::jlimit(0, 255, juce::roundToInt(level + offset)));
            };
            pixels.setPixelColour(x, y, juce::Colour(channel(-4.0f), channel(0.0f), channel(5.0f)));
        }
    }
    return tile;
}
} // namespace

juce::Image SteelTexture::getTile()
{
    auto tile = juce::ImageCache::getFromHashCode(cacheHash);
    if (tile.isNull())
    {
        tile = makeTile();
        juce::ImageCache::addImageToCache(tile, cacheHash);
    }
    return tile;
}
