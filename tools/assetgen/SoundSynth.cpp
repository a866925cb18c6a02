/*
 * Synthesises sound effects from JSON recipes. Segments are added into one mix of doubles, which
 * is then scaled by the recipe's volume, limited and turned into 16-bit mono samples. The ending
 * of the recipe's name decides whether these are wrapped as WAV or encoded by LAME. Noise comes
 * from a seeded generator, so a recipe yields the same samples on each run.
 */
#include "SoundSynth.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "JsonFile.h"
#include "OutputFiles.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

double numberOr(const rapidjson::Value& object, const char* key, double fallback)
{
    return object.HasMember(key) && object[key].IsNumber() ? object[key].GetDouble() : fallback;
}

// Phase counts in whole cycles, and only its fraction matters. Results lie between -1 and 1. The
// triangle starts at its peak: 1 at cycle 0, -1 at 0.5. A name not listed here gives a sine.
double waveAt(const std::string& wave, double phase)
{
    const double cycle = phase - std::floor(phase);
    if (wave == "square") return cycle < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle") return 4.0 * std::fabs(cycle - 0.5) - 1.0;
    if (wave == "saw") return 2.0 * cycle - 1.0;
    return std::sin(2.0 * kPi * cycle);
}

// Adds one segment into the mix starting at sample `start`; false on an unknown type.
bool renderSegment(const rapidjson::Value& segment, int sampleRate, size_t start, std::vector<double>& mix,
                   uint32_t& noiseState)
{
    const std::string type = segment.HasMember("type") && segment["type"].IsString() ? segment["type"].GetString() : "";
    const std::string wave = segment.HasMember("wave") && segment["wave"].IsString() ? segment["wave"].GetString() : "sine";
    const double duration = std::clamp(numberOr(segment, "duration", 0.1), 0.0, 30.0);
    const double volume = numberOr(segment, "volume", 1.0);
    const double attack = numberOr(segment, "attack", 0.005);
    const double release = numberOr(segment, "release", 0.02);
    // "from" wins over "freq", and "to" falls back to the starting frequency. Tone and sweep share
    // the same path below, so a tone holds its pitch when "to" is absent.
    const double from = numberOr(segment, "from", numberOr(segment, "freq", 440.0));
    const double to = numberOr(segment, "to", from);
    // Tested before the mix is resized, so a refused segment leaves the mix and the noise state as
    // they were.
    if (type != "tone" && type != "sweep" && type != "noise" && type != "silence") {
        return false;
    }
    const size_t count = static_cast<size_t>(duration * sampleRate);
    // The mix only grows, and new samples start at zero. A silence adds nothing but still
    // lengthens the sound this way.
    if (mix.size() < start + count) {
        mix.resize(start + count, 0.0);
    }
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double envelope = 1.0;
        if (attack > 0 && t < attack) envelope = t / attack;
        // The smaller of the two ramps wins where they overlap in a short segment. With duration
        // 0.1 and release 0.02, t = 0.09 leaves 0.01 seconds, so the level is 0.5.
        if (release > 0 && duration - t < release) envelope = std::min(envelope, (duration - t) / release);
        double sample = 0.0;
        if (type == "noise") {
            // Unsigned arithmetic wraps at 32 bits by definition. The upper 24 bits divided by
            // 2^23 give 0 to just under 2, shifted to -1 to just under 1.
            noiseState = noiseState * 1664525u + 1013904223u;
            sample = static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
        } else if (type != "silence") {
            const double frequency = from + (to - from) * (duration > 0 ? t / duration : 0.0);
            // Phase is summed sample by sample because the frequency may change; multiplying t by
            // the current frequency would bend a sweep to the wrong pitch. At 441 Hz and 22050
            // samples a second each step is 0.02, so a cycle takes 50 samples.
            phase += frequency / sampleRate;
            sample = waveAt(wave, phase);
        }
        mix[start + i] += sample * envelope * volume;
    }
    return true;
}

std::string wavBytes(const std::vector<int16_t>& pcm, int sampleRate)
{
    std::string out;
    // Shifting the bytes out lowest first gives the little-endian order WAV needs, whatever the
    // machine's own order.
    const auto u32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF); };
    const auto u16 = [&out](uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); };
    const uint32_t dataSize = static_cast<uint32_t>(pcm.size() * 2);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data. 22050 samples make 44100 data bytes and a size of 44136.
    u32(36 + dataSize);
    out += "WAVEfmt ";
    // Format block: 16 bytes long, PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(dataSize);
    for (const int16_t sample : pcm) u16(static_cast<uint16_t>(sample));
    return out;
}

bool mp3Bytes(std::vector<int16_t> pcm, int sampleRate, std::string& out)
{
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) return false;
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 5);
    // Without the tag LAME puts no placeholder frame at the start, which would have to be filled
    // in after encoding.
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    // LAME's worst case is 1.25 bytes per sample plus 7200; the remainder leaves room for the
    // flush, which is appended after the encoded frames.
    std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200 + 8192);
    const int written = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), buffer.data(),
                                           static_cast<int>(buffer.size()));
    if (written < 0) {
        lame_close(lame);
        return false;
    }
    // LAME holds back samples until a frame is full, so without the flush the end of the sound
    // would be lost.
    const int flushed = lame_encode_flush(lame, buffer.data() + written, static_cast<int>(buffer.size()) - written);
    lame_close(lame);
    if (flushed < 0) return false;
    out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written + flushed));
    return true;
}

} // namespace

bool SoundSynth::build(const std::string& sourceDir, const std::string& outDir)
{
    bool ok = true;
    for (const std::string& path : jsonFilesIn(sourceDir + "/sounds")) {
        rapidjson::Document recipe;
        if (!loadJson(path, recipe)) {
            ok = false;
            continue;
        }
        const std::string name = recipe.HasMember("name") && recipe["name"].IsString() ? recipe["name"].GetString() : "";
        const bool mp3 = name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0;
        const bool wav = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
        const int sampleRate = static_cast<int>(numberOr(recipe, "sampleRate", 22050));
        if ((!mp3 && !wav) || !recipe.HasMember("segments") || !recipe["segments"].IsArray() || sampleRate < 8000 ||
            sampleRate > 48000) {
            std::fprintf(stderr, "assetgen: %s: needs a .wav/.mp3 name, a sample rate and \"segments\"\n", path.c_str());
            ok = false;
            continue;
        }
        std::vector<double> mix;
        // Shared by the segments of one recipe, so a second noise segment continues the sequence
        // instead of repeating the first.
        uint32_t noiseState = static_cast<uint32_t>(numberOr(recipe, "seed", 12345));
        size_t cursor = 0;
        for (const auto& segment : recipe["segments"].GetArray()) {
            // "at" overlaps a segment with earlier ones; otherwise segments follow each other.
            const size_t start = segment.IsObject() && segment.HasMember("at") && segment["at"].IsNumber()
                                     ? static_cast<size_t>(std::clamp(segment["at"].GetDouble(), 0.0, 30.0) * sampleRate)
                                     : cursor;
            if (!segment.IsObject() || !renderSegment(segment, sampleRate, start, mix, noiseState)) {
                std::fprintf(stderr, "assetgen: %s: a segment is not tone, sweep, noise or silence\n", path.c_str());
                ok = false;
                break;
            }
            // The cursor marks the furthest end so far. After one second of sound, a segment at
            // 0.2 lasting 0.3 ends at 0.5, and the next one without "at" still starts at 1. The
            // length must be computed exactly as in renderSegment.
            cursor = std::max(cursor, start + static_cast<size_t>(std::clamp(numberOr(segment, "duration", 0.1), 0.0, 30.0) *
                                                                   sampleRate));
        }
        const double volume = numberOr(recipe, "volume", 0.5);
        std::vector<int16_t> pcm(mix.size());
        for (size_t i = 0; i < mix.size(); ++i) {
            // Overlapping segments can add up to more than 1. Limiting comes before the
            // conversion, so loud passages flatten at 32767 instead of overflowing; 0.75 becomes
            // 24575.
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * volume, -1.0, 1.0) * 32767.0));
        }
        std::string bytes = wav ? wavBytes(pcm, sampleRate) : "";
        if (mp3 && !mp3Bytes(pcm, sampleRate, bytes)) {
            std::fprintf(stderr, "assetgen: %s: mp3 encoding failed\n", path.c_str());
            ok = false;
            continue;
        }
        ok = writeIfChanged(outDir + "/" + name, bytes) && ok;
    }
    return ok;
}

} // namespace assetgen
