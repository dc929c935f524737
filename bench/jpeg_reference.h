// The reference side of the JPEG benchmarks: a bare decode of a JPEG held in
// memory, row by row into one RGB row, with nothing done with the pixels.
#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <vector>

namespace bench {

inline void decodeJpegRows(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& row) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace bench
