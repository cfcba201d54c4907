/*
 * Encodes float samples to a VBR Ogg Vorbis file. Samples pass in chunks through the analysis
 * state, blocks and packets to Ogg pages, which File writes to a temporary file. That file takes
 * the final name only after it closes without error, so a failed encode leaves an existing target
 * untouched.
 */
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace zf::soundgen {

namespace {

// A stable stream serial derived from the title.
int SerialFor(const std::string& title) {
  // FNV-1a hash: unsigned arithmetic wraps modulo 2^32, and the final mask clears the top bit so
  // the serial is never negative.
  uint32_t h = 2166136261u;
  for (unsigned char c : title) h = (h ^ c) * 16777619u;
  return static_cast<int>(h & 0x7fffffff);
}

class File {
 public:
  explicit File(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
    if (!f_) throw std::runtime_error("cannot create " + path);
  }
  ~File() {
    if (f_) std::fclose(f_);
  }
  void Write(const unsigned char* p, long n) {
    if (n > 0 && std::fwrite(p, 1, static_cast<size_t>(n), f_) != static_cast<size_t>(n))
      throw std::runtime_error("write failed");
  }
  void Page(const ogg_page& pg) {
    Write(pg.header, pg.header_len);
    Write(pg.body, pg.body_len);
  }
  void Close() {
    // Buffered bytes may reach the disk only here, so a full disk can first show as a failed
    // close. The pointer is cleared on both paths because the destructor would otherwise close the
    // stream twice.
    if (std::fclose(f_) != 0) {
      f_ = nullptr;
      throw std::runtime_error("write failed");
    }
    f_ = nullptr;
  }

 private:
  FILE* f_;
};

}  // namespace

void WriteOggVorbis(const std::string& path, const std::vector<const std::vector<float>*>& channels,
                    int rate, float quality, const std::string& title) {
  const int nch = static_cast<int>(channels.size());
  if (nch < 1 || nch > 2) throw std::runtime_error("one or two channels");
  // The first channel's length drives the loop, so a second channel must hold at least as many
  // samples.
  const size_t n = channels[0]->size();

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, nch, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("encoder refused its settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_comment_add_tag(&vc, "ARTIST", "ZorbinFray");

  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, SerialFor(title));

  const std::string tmp = path + ".tmp";
  try {
    File out(tmp);
    ogg_packet header, headerComm, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) out.Page(og);

    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
      // With 10000 samples the passes take 4096, 4096, 1808 and then 0; the zero pass tells the
      // encoder the input has ended. Empty input starts with that pass.
      size_t todo = std::min(chunk, n - pos);
      if (todo == 0) {
        vorbis_analysis_wrote(&vd, 0);
      } else {
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(todo));
        for (int c = 0; c < nch; ++c)
          for (size_t i = 0; i < todo; ++i) buf[c][i] = (*channels[c])[pos + i];
        vorbis_analysis_wrote(&vd, static_cast<int>(todo));
        pos += todo;
      }
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet op;
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
          ogg_stream_packetin(&os, &op);
          while (ogg_stream_pageout(&os, &og) != 0) {
            out.Page(og);
            if (ogg_page_eos(&og)) eos = true;
          }
        }
      }
      // Pages still partly filled after the last input are forced out here, and the loop ends even
      // if no page carried the end mark.
      if (todo == 0 && !eos) {
        while (ogg_stream_flush(&os, &og) != 0) {
          out.Page(og);
          if (ogg_page_eos(&og)) eos = true;
        }
        eos = true;
      }
    }
    out.Close();
  } catch (...) {
    // Unwinding has already destroyed the File, so the temporary file is closed before it is
    // removed. The info goes last because the encoder state points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::remove(tmp.c_str());
    throw;
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::filesystem::rename(tmp, path);
}

}  // namespace zf::soundgen
