// hm-oggenc: encodes 16-bit PCM WAV files as Ogg Vorbis for the content set.
//
// It is a program of its own, not a part of the generator, because the game's framework decodes
// Ogg with the integer decoder, whose library exports the same function names as the encoder's:
// one process holding both would call one library's functions with the other's structures.
//
//   hm-oggenc [-q QUALITY] [-c TAG=VALUE]... IN.wav OUT.ogg
//
// QUALITY is Vorbis's variable-bit-rate quality, -0.1 to 1.0 (default 0.3); each -c adds a
// comment to the stream (the content set marks its stand-in sounds so). OUT is written to a
// temporary file first and renamed over the old one only when it was written whole.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// ReadWav fills this and Encode takes it unchecked. After a successful read there are 1 or 2
// channels, so Encode can divide by the count; the default of 0 must not reach it.
struct Pcm
{
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples; // interleaved
};

// Joins the bytes lowest first, whatever the host's byte order or the alignment of p: 44 AC 00 00
// in hexadecimal gives 44100. The top byte is widened to unsigned before its shift, since 0x80 or
// more shifted by 24 does not fit an int.
uint32_t Read32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads a plain RIFF WAVE file of 16-bit PCM in one or two channels; anything else is refused.
bool ReadWav(const std::string& path, Pcm& pcm, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // The length test comes first, so neither memcmp reads past a short file. The RIFF size at
    // offset 4 is not used; the bytes really read bound the walk below.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = path + " is not a WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const uint64_t size = Read32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        // Subtracting cannot wrap, because the loop condition has made sure that at + 8 is within
        // the file. After this test the whole chunk body may be read.
        if (size > bytes.size() - at - 8)
        {
            error = path + ": a chunk runs past the end of the file";
            return false;
        }
        // The fields used end at byte 16 of the body, so a shorter chunk is passed over, and extra
        // bytes in a longer one are ignored.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16)
        {
            // Offset 0 holds the format tag, where 1 means plain PCM, and offset 14 the bits per
            // sample. Files with the extensible tag are refused even when their samples are
            // 16-bit.
            if (Read16(body) != 1 || Read16(body + 14) != 16)
            {
                error = path + " is not 16-bit PCM";
                return false;
            }
            pcm.channels = Read16(body + 2);
            pcm.rate = static_cast<long>(Read32(body + 4));
            if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 8000 || pcm.rate > 192000)
            {
                error = path + ": channels or rate out of range";
                return false;
            }
            haveFormat = true;
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat)
        {
            // An odd last byte is dropped by the division. An empty data chunk still succeeds and
            // leaves no samples.
            pcm.samples.resize(size / 2);
            for (std::size_t i = 0; i < pcm.samples.size(); ++i)
                pcm.samples[i] = static_cast<int16_t>(Read16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 8 + 5 + 1 = 14 bytes. Unknown chunks, and a data chunk ahead of the format, are skipped
        // here.
        at += 8 + size + (size & 1);
    }
    error = path + " has no format and data chunks";
    return false;
}

// Writes the whole stream to file, which stays open for the caller to close. A failed write is
// only noted in ok, so that the encoder still runs to its end and its state is released in one
// place.
bool Encode(const Pcm& pcm, float quality, const std::vector<std::string>& comments, std::FILE* file,
            std::string& error)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0)
    {
        vorbis_info_clear(&vi);
        error = "the Vorbis encoder refuses its settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "hm-oggenc");
    for (const std::string& c : comments)
        vorbis_comment_add(&vc, c.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number only has to differ between streams that share a file, and this file holds
    // one, so a constant will do.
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
    // Flushing forces the three header packets out even though they do not fill a page, so the
    // audio starts on a fresh page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &og) != 0)
        writePage();
    constexpr std::size_t kChunk = 1024;
    // A frame is one sample for each channel; an incomplete last one is left out, so 5 stereo
    // samples make 2 frames.
    const std::size_t frames = pcm.samples.size() / pcm.channels;
    std::size_t at = 0;
    bool eos = false;
    while (!eos)
    {
        const std::size_t count = std::min(kChunk, frames - at);
        // A count of 0 tells the encoder that the input has ended, and only then does it mark a
        // last packet. For 2500 frames the passes submit 1024, 1024, 452 and then 0.
        if (count == 0)
        {
            vorbis_analysis_wrote(&vd, 0);
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            // The encoder wants one array per channel, so the interleaved samples are split here
            // and scaled: -32768 becomes -1.0 and 32767 just under 1.0.
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            at += count;
        }
        // A chunk may yield no block yet or several, as the encoder looks ahead, so everything
        // ready is drained before more input goes in.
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
    // Taken down in the reverse order of the setup, since the block refers to the dsp state and
    // that to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!ok)
        error = "cannot write the encoded stream";
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    float quality = 0.3f;
    std::vector<std::string> comments;
    int arg = 1;
    // An option without a value after it ends the loop and fails the count check below. A later -q
    // replaces an earlier one, while -c values add up.
    while (arg + 1 < argc && (std::strcmp(argv[arg], "-q") == 0 || std::strcmp(argv[arg], "-c") == 0))
    {
        if (argv[arg][1] == 'c')
        {
            if (std::strchr(argv[arg + 1], '=') == nullptr)
            {
                std::fprintf(stderr, "hm-oggenc: a comment is TAG=VALUE\n");
                return 2;
            }
            comments.emplace_back(argv[arg + 1]);
        }
        else
        {
            char* end = nullptr;
            quality = std::strtof(argv[arg + 1], &end);
            if (end == argv[arg + 1] || *end != '\0' || quality < -0.1f || quality > 1.0f)
            {
                std::fprintf(stderr, "hm-oggenc: quality must be a number from -0.1 to 1.0\n");
                return 2;
            }
        }
        arg += 2;
    }
    if (argc - arg != 2)
    {
        std::fprintf(stderr, "usage: hm-oggenc [-q QUALITY] [-c TAG=VALUE]... IN.wav OUT.ogg\n");
        return 2;
    }
    const std::string in = argv[arg], out = argv[arg + 1];
    std::string error;
    Pcm pcm;
    if (!ReadWav(in, pcm, error))
    {
        std::fprintf(stderr, "hm-oggenc: %s\n", error.c_str());
        return 1;
    }
    // The temporary file lies beside the output, so the rename stays within one file system; the
    // process id keeps parallel runs apart.
    const std::string temp = out + ".tmp-" + std::to_string(getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "hm-oggenc: cannot write %s\n", temp.c_str());
        return 1;
    }
    bool ok = Encode(pcm, quality, comments, file, error);
    // fclose stands first so that it runs even after a failed encode. It can itself fail while
    // writing buffered data, which leaves error empty and is why a general message exists below.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), out.c_str()) != 0)
    {
        ok = false;
        error = "cannot replace " + out;
    }
    if (!ok)
    {
        std::remove(temp.c_str());
        std::fprintf(stderr, "hm-oggenc: %s\n", error.empty() ? "cannot write the output" : error.c_str());
        return 1;
    }
    return 0;
}
