#pragma once
// JPEGs written by libjpeg itself in forms Qt's writer never makes: a baseline JPEG with a
// scan of its own for each colour component (Qt writes one interleaved scan, or libjpeg's
// progression), and large photographs in the forms cameras and print shops write (progressive,
// CMYK, every component at full resolution).
//
//   const QByteArray jpeg = testbib::jpeg_je_komponente(800, 600);
//   const QByteArray cmyk = testbib::jpeg_foto(6000, 4000, true, true);

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testbib {

// A JPEG of `breite` x `hoehe` with `komponenten` samples a pixel in `raum`, written by libjpeg
// after its defaults and `einstellen`'s changes; `fuellen` fills each row before it is written.
inline QByteArray jpeg_schreiben(int breite, int hoehe, int komponenten, J_COLOR_SPACE raum,
                                 const std::function<void(jpeg_compress_struct&)>& einstellen,
                                 const std::function<void(std::vector<JSAMPLE>& zeile, int y)>& fuellen) {
    jpeg_compress_struct c{};
    jpeg_error_mgr fehler{};
    c.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&c);
    unsigned char* puffer = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&c, &puffer, &groesse);
    c.image_width = JDIMENSION(breite);
    c.image_height = JDIMENSION(hoehe);
    c.input_components = komponenten;
    c.in_color_space = raum;
    jpeg_set_defaults(&c);
    einstellen(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> zeile(size_t(breite) * size_t(komponenten));
    while (c.next_scanline < c.image_height) {
        fuellen(zeile, int(c.next_scanline));
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&c, &z, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray aus(reinterpret_cast<const char*>(puffer), qsizetype(groesse));
    std::free(puffer);
    jpeg_destroy_compress(&c);
    return aus;
}

// `breite` x `hoehe`, red on the left half and blue on the right, in three scans.
inline QByteArray jpeg_je_komponente(int breite, int hoehe) {
    jpeg_scan_info scans[3]{};
    for (int i = 0; i < 3; ++i) {
        scans[i].comps_in_scan = 1;
        scans[i].component_index[0] = i;
        scans[i].Ss = 0;
        scans[i].Se = 63;
    }
    return jpeg_schreiben(
        breite, hoehe, 3, JCS_RGB,
        [&](jpeg_compress_struct& c) {
            c.scan_info = scans;
            c.num_scans = 3;
        },
        [breite](std::vector<JSAMPLE>& zeile, int) {
            for (int x = 0; x < breite; ++x) {
                zeile[size_t(x) * 3] = x < breite / 2 ? 220 : 20;
                zeile[size_t(x) * 3 + 2] = x < breite / 2 ? 20 : 220;
            }
        });
}

// A `breite` x `hoehe` JPEG of smooth gradients, as a product photograph's plain ground
// (quality 85): progressive where asked, in CMYK (four components) or else YCbCr, each
// component at full resolution (4:4:4): the forms whose decode holds the most.
inline QByteArray jpeg_foto(int breite, int hoehe, bool progressiv, bool cmyk) {
    const int n = cmyk ? 4 : 3;
    return jpeg_schreiben(
        breite, hoehe, n, cmyk ? JCS_CMYK : JCS_RGB,
        [progressiv](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 85, TRUE);
            for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
            if (progressiv) jpeg_simple_progression(&c);
        },
        [breite, n](std::vector<JSAMPLE>& zeile, int y) {
            for (int x = 0; x < breite; ++x)
                for (int k = 0; k < n; ++k) zeile[size_t(x) * size_t(n) + size_t(k)] = JSAMPLE((x * (k + 1) / 40 + y / (24 + 8 * k)) & 255);
        });
}

}  // namespace testbib
