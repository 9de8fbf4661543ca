// Vorbis through Debian's libvorbisenc, with a fixed stream serial and no time stamps, so that
// the same samples give the same file on every run with the same library.
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include "WavWriter.h"

namespace {

// Vorbis's quality scale runs from -0.1 to 1. The music is soft square waves and noise under
// the effects; at 0.1 (about 80 kbit/s) it sounds as rendered and stays small.
const float kQuality = 0.0f;
const int kChannels = 2;
// Frames handed to the encoder at a time.
const int kBlock = 4096;

void append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> encodeOgg(const std::vector<int16_t>& samples, uint32_t serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, kChannels, kSampleRate, kQuality);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    std::vector<uint8_t> out;
    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // The headers end their own page, so that audio starts on a page of its own.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);

    const size_t frames = samples.size() / kChannels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = frames - done < size_t(kBlock) ? frames - done : size_t(kBlock);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0); // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < kChannels; ++c)
                    buffer[c][i] = samples[(done + i) * kChannels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(out, page);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (count == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
