// Ogg Vorbis encoding of generated tones with libvorbisenc.
#include "tools/hm-content/SoundBuilder.h"

#include "tools/contentlib/ContentTables.h"
#include "tools/hm-content/FileOut.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Generator
{

namespace
{

constexpr long kRate = 22050;
constexpr float kQuality = 0.1f;
constexpr double kFade = 0.02; // seconds of fade at each end, so the tone does not click

std::vector<float> Synthesize(const std::string& recipe)
{
    const auto words = Content::SplitWords(recipe);
    auto num = [&](std::size_t i, double fallback) {
        return i < words.size() && !words[i].empty() ? std::atof(words[i].c_str()) : fallback;
    };
    const std::string& kind = words[0];
    double seconds = kind == "chirp" ? num(3, 0.2) : kind == "noise" ? num(1, 0.2) : num(2, 0.2);
    seconds = std::clamp(seconds, 0.05, 5.0);
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> pcm(n);
    double phase = 0;
    unsigned seed = 12345;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double f = num(1, 440);
        if (kind == "chirp")
            f = num(1, 440) + (num(2, 880) - num(1, 440)) * (t / seconds);
        phase += 2 * M_PI * f / kRate;
        double v = std::sin(phase) * 0.6 + std::sin(phase * 2) * 0.15;
        if (kind == "noise")
        {
            seed = seed * 1103515245u + 12345u;
            v = ((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
            v *= 0.4;
        }
        const double fade = std::min({1.0, t / kFade, (seconds - t) / kFade});
        pcm[i] = static_cast<float>(v * fade * 0.5);
    }
    return pcm;
}

} // namespace

bool BuildSound(const std::string& recipe, const std::string& path, std::string& error)
{
    const std::vector<float> pcm = Synthesize(recipe);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string temp = TemporaryName(path);
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
    {
        error = "cannot write " + temp;
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, kQuality) != 0)
    {
        vorbis_info_clear(&vi);
        std::fclose(file);
        error = "the Vorbis encoder refuses its settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "COMMENT", "placeholder");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    bool ok = true;
    auto writePage = [&]() {
        ok = ok && std::fwrite(og.header, 1, og.header_len, file) == static_cast<std::size_t>(og.header_len);
        ok = ok && std::fwrite(og.body, 1, og.body_len, file) == static_cast<std::size_t>(og.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0)
        writePage();
    constexpr std::size_t kChunk = 1024;
    std::size_t at = 0;
    bool eos = false;
    while (!eos)
    {
        const std::size_t count = std::min(kChunk, pcm.size() - at);
        if (count == 0)
        {
            vorbis_analysis_wrote(&vd, 0);
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                buffer[0][i] = pcm[at + i];
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0)
            {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0)
                {
                    writePage();
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
    {
        std::remove(temp.c_str());
        error = "cannot write " + temp;
        return false;
    }
    return CommitTemporary(path, error);
}

} // namespace Generator
