#include "platform/lice/LICE_PNG.h"

#include <atomic>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <png.h>
#include <sys/stat.h>

namespace {

std::atomic<long> g_filesOpened{0};

// Deflate codes at best 258 bytes in two bits (a one-bit length code and a
// one-bit distance code), so no zlib stream inflates to more than 1032 times
// its size.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// libpng's error hook: no output, straight back to the setjmp of the caller.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// What the decoder holds; kept outside the function that calls setjmp so that
// every value survives a longjmp and is released by the caller.
struct ReadJob {
  FILE* fp = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::uint64_t fileBytes = 0;   // size of the file, which bounds its image data
  LICE_IBitmap* bmp = nullptr;   // the bitmap being filled
  png_bytep* rows = nullptr;     // one pointer per bitmap row (malloc)
};

// Reads the whole image into job.bmp. Holds no object with a destructor, since
// an error leaves through longjmp. Returns false on any error.
bool ReadImage(ReadJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;

  png_init_io(job.png, job.fp);
  png_set_sig_bytes(job.png, 8);
  png_set_user_limits(job.png, LICE_IBitmap::kMaxDimension, LICE_IBitmap::kMaxDimension);
  png_read_info(job.png, job.info);

  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(job.png, job.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  // The image data, every pixel's samples packed as the file stores them,
  // must fit in what the file could inflate to; otherwise the file cannot
  // fill the bitmap, and no memory is taken for it. (The user limits above
  // hold w and h to kMaxDimension, so the product stays below 2^35.)
  const std::uint64_t packedBytes =
      std::uint64_t(w) * h * png_get_channels(job.png, job.info) * std::uint64_t(depth) / 8;
  if (packedBytes / kMaxInflateRatio > job.fileBytes) return false;

  // Transformations to 8-bit R, G, B, A.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.png);
  if (png_get_valid(job.png, job.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job.png);
  if (depth == 16) png_set_strip_16(job.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.png);
  png_set_filler(job.png, 0xff, PNG_FILLER_AFTER);  // no effect where alpha exists
  // Byte order in memory of one LICE_pixel (0xAARRGGBB).
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(job.png);                               // B, G, R, A
  } else {
    png_set_swap_alpha(job.png);                        // A, R, G, B
  }
  png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);

  if (png_get_rowbytes(job.png, job.info) != png_size_t(w) * 4) return false;
  if (!job.bmp->resize(int(w), int(h))) return false;

  job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!job.rows) return false;
  for (png_uint_32 y = 0; y < h; ++y)
    job.rows[y] = reinterpret_cast<png_bytep>(job.bmp->getBits() + std::size_t(y) * w);
  png_read_image(job.png, job.rows);
  png_read_end(job.png, nullptr);
  return true;
}

}  // namespace

std::unique_ptr<LICE_IBitmap> LICE_LoadPNG(const char* filename) noexcept {
  if (!filename || !*filename) return nullptr;
  ReadJob job;
  job.fp = std::fopen(filename, "rb");
  if (!job.fp) return nullptr;
  g_filesOpened.fetch_add(1, std::memory_order_relaxed);

  bool ok = false;
  struct stat st;
  const bool sized = fstat(fileno(job.fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
  if (sized) job.fileBytes = std::uint64_t(st.st_size);
  png_byte sig[8];
  if (sized && std::fread(sig, 1, sizeof sig, job.fp) == sizeof sig && png_sig_cmp(sig, 0, sizeof sig) == 0) {
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (job.png) job.info = png_create_info_struct(job.png);
    job.bmp = new (std::nothrow) LICE_IBitmap;
    if (job.png && job.info && job.bmp) ok = ReadImage(job);
  }

  if (job.png) png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
  std::free(job.rows);
  std::fclose(job.fp);
  std::unique_ptr<LICE_IBitmap> bmp(job.bmp);
  if (!ok) bmp.reset();
  return bmp;
}

namespace {

struct WriteJob {
  FILE* fp = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep row = nullptr;  // one row as R, G, B, A bytes (malloc)
};

bool WriteImage(WriteJob& job, const LICE_IBitmap& bmp) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  const int w = bmp.getWidth(), h = bmp.getHeight();
  png_init_io(job.png, job.fp);
  png_set_IHDR(job.png, job.info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(job.png, job.info);
  for (int y = 0; y < h; ++y) {
    const LICE_pixel* src = bmp.getBits() + std::size_t(y) * std::size_t(bmp.getRowSpan());
    for (int x = 0; x < w; ++x) {
      job.row[4 * x + 0] = png_byte(LICE_GETR(src[x]));
      job.row[4 * x + 1] = png_byte(LICE_GETG(src[x]));
      job.row[4 * x + 2] = png_byte(LICE_GETB(src[x]));
      job.row[4 * x + 3] = png_byte(LICE_GETA(src[x]));
    }
    png_write_row(job.png, job.row);
  }
  png_write_end(job.png, nullptr);
  return true;
}

}  // namespace

bool LICE_WritePNGToStream(std::FILE* fp, const LICE_IBitmap& bmp) noexcept {
  if (!fp || bmp.getWidth() <= 0 || bmp.getHeight() <= 0) return false;
  WriteJob job;
  job.fp = fp;
  bool ok = false;
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  job.row = static_cast<png_bytep>(std::malloc(std::size_t(bmp.getWidth()) * 4));
  if (job.png && job.info && job.row) ok = WriteImage(job, bmp);
  if (job.png) png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
  std::free(job.row);
  if (std::fflush(fp) != 0) ok = false;
  return ok;
}

bool LICE_WritePNG(const char* filename, const LICE_IBitmap& bmp) noexcept {
  if (!filename || !*filename || bmp.getWidth() <= 0 || bmp.getHeight() <= 0) return false;
  std::FILE* fp = std::fopen(filename, "wb");
  if (!fp) return false;
  bool ok = LICE_WritePNGToStream(fp, bmp);
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) std::remove(filename);
  return ok;
}

long LICE_PNGFilesOpened() noexcept { return g_filesOpened.load(std::memory_order_relaxed); }
