#pragma once
// A baseline JPEG written by libjpeg itself with a scan of its own for each colour component,
// a form Qt's writer never makes (it writes one interleaved scan, or libjpeg's progression).
//
//   const QByteArray jpeg = testbib::jpeg_je_komponente(800, 600);

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testbib {

// `breite` x `hoehe`, red on the left half and blue on the right, in three scans.
inline QByteArray jpeg_je_komponente(int breite, int hoehe) {
    jpeg_compress_struct c{};
    jpeg_error_mgr fehler{};
    c.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&c);
    unsigned char* puffer = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&c, &puffer, &groesse);
    c.image_width = JDIMENSION(breite);
    c.image_height = JDIMENSION(hoehe);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_scan_info scans[3]{};
    for (int i = 0; i < 3; ++i) {
        scans[i].comps_in_scan = 1;
        scans[i].component_index[0] = i;
        scans[i].Ss = 0;
        scans[i].Se = 63;
    }
    c.scan_info = scans;
    c.num_scans = 3;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> zeile(size_t(breite) * 3);
    for (int x = 0; x < breite; ++x) {
        zeile[size_t(x) * 3] = x < breite / 2 ? 220 : 20;
        zeile[size_t(x) * 3 + 2] = x < breite / 2 ? 20 : 220;
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&c, &z, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray aus(reinterpret_cast<const char*>(puffer), qsizetype(groesse));
    std::free(puffer);
    jpeg_destroy_compress(&c);
    return aus;
}

}  // namespace testbib
