/* Workbooks as a real spreadsheet writer makes them, for the import reader's tests.
 * A program of its own: libxlsxwriter's zip functions carry the same names as QuaZip's, and
 * both in one process crash the one loaded second.
 *
 *   kelvaro-testmappe ZIEL
 *
 * Writes two sheets; the second, "Artikel", is the active one and holds (shared strings,
 * numbers, a truth value, a formula with its stored result, a date):
 *   row 1: Artikelnummer | URL | Eigener VK | MwSt. % | Wichtig | Summe | Datum
 *   row 2: A-1 | www.shop-a.test/p/1 | 0.899 | 19 | TRUE | =1+1 (2) | 2024-03-01
 *   row 3: (empty)
 *   row 4: A-2 | https://www.shop-b.test/p/2 | 1234.5 | 7.5 | FALSE
 */
#include <xlsxwriter.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "Aufruf: kelvaro-testmappe ZIEL\n");
        return 2;
    }
    lxw_workbook* buch = workbook_new(argv[1]);
    if (!buch) return 1;
    lxw_worksheet* erstes = workbook_add_worksheet(buch, "Notizen");
    lxw_worksheet* blatt = workbook_add_worksheet(buch, "Artikel");
    worksheet_write_string(erstes, 0, 0, "nicht dieses Blatt", NULL);

    const char* kopf[] = {"Artikelnummer", "URL", "Eigener VK", "MwSt. %", "Wichtig", "Summe", "Datum"};
    for (int i = 0; i < 7; ++i) worksheet_write_string(blatt, 0, (lxw_col_t)i, kopf[i], NULL);

    lxw_format* datum = workbook_add_format(buch);
    format_set_num_format(datum, "dd.mm.yyyy");
    lxw_datetime tag = {2024, 3, 1, 0, 0, 0.0};
    worksheet_write_string(blatt, 1, 0, "A-1", NULL);
    worksheet_write_string(blatt, 1, 1, "www.shop-a.test/p/1", NULL);
    worksheet_write_number(blatt, 1, 2, 0.899, NULL);
    worksheet_write_number(blatt, 1, 3, 19, NULL);
    worksheet_write_boolean(blatt, 1, 4, 1, NULL);
    worksheet_write_formula_num(blatt, 1, 5, "=1+1", NULL, 2);
    worksheet_write_datetime(blatt, 1, 6, &tag, datum);

    worksheet_write_string(blatt, 3, 0, "A-2", NULL);
    worksheet_write_string(blatt, 3, 1, "https://www.shop-b.test/p/2", NULL);
    worksheet_write_number(blatt, 3, 2, 1234.5, NULL);
    worksheet_write_number(blatt, 3, 3, 7.5, NULL);
    worksheet_write_boolean(blatt, 3, 4, 0, NULL);

    worksheet_activate(blatt);
    return workbook_close(buch) == LXW_NO_ERROR ? 0 : 1;
}
