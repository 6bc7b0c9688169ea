/*
 * Searches page text with regular expressions from one ">" to the next and lets a long reading be
 * stopped from inside. A caller builds its patterns with seitenmuster and puts a Lesehalt on its
 * stack, which enters itself in a thread-local record. erster_treffer then passes zwischen_tags
 * before each head it looks for, and a stop leaves the reading as a Leseabbruch exception.
 */
#include "suchmaschine/lesemuster.h"

#include "basis/fehler.h"
#include "basis/muster.h"

#include <algorithm>

namespace suchmaschine {

QRegularExpression seitenmuster(const QString& muster, bool punkt_alles) {
    QRegularExpression::PatternOptions optionen =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    if (punkt_alles) optionen |= QRegularExpression::DotMatchesEverythingOption;
    QRegularExpression re(muster, optionen);
    if (!re.isValid())
        throw basis::Laufzeitfehler(
            basis::intern("Interner Fehler der Produktseitenerkennung: Suchmuster nicht verwendbar (%1).")
                .arg(re.errorString()));
    re.optimize();
    return re;
}

namespace {

struct Halt {
    Lesehalt* innerster = nullptr;  // its stop is the one that holds
    unsigned zaehler = 0;
};
// Per thread, so a stop set on one thread never ends a reading on another. The counter is not
// reset by a new Lesehalt, so its first question comes somewhere within the next 64 calls.
thread_local Halt halt;

}  // namespace

Lesehalt::Lesehalt(std::function<bool()> stopp) : stopp_(std::move(stopp)), vorher_(halt.innerster) {
    halt.innerster = this;
}

// Puts the outer stop back, which is right only when halts end in reverse order of their creation,
// as stack objects do.
Lesehalt::~Lesehalt() { halt.innerster = vorher_; }

void zwischen_tags() {
    const std::function<bool()>* stopp = halt.innerster ? &halt.innerster->stopp_ : nullptr;
    if (!stopp || !*stopp) return;
    if ((++halt.zaehler & 63u) != 0) return;
    if ((*stopp)()) throw Leseabbruch{};
}

QRegularExpressionMatch erster_treffer(const QString& text, const QRegularExpression& kopf,
                                       const QRegularExpression& ganz, qsizetype ab, QStringView im_tag) {
    qsizetype pos = std::max<qsizetype>(0, ab);
    // The next place of `im_tag` at or after the current head; found once per place, so the
    // search for it runs over the text once in all.
    qsizetype wort = -1;
    while (pos <= text.size()) {
        zwischen_tags();
        const QRegularExpressionMatch k = basis::ab_suchen(kopf, text, pos);
        if (!k.hasMatch()) break;
        const qsizetype ende = text.indexOf(u'>', k.capturedEnd());
        bool versuchen = true;
        if (!im_tag.isEmpty()) {
            // Looked up again only once the head has passed it. In "<a><b itemprop=x>" with heads
            // at 0 and 3, "itemprop" at 6 lies beyond the first ">" at 2, so that tag is skipped;
            // the second tag reuses the 6.
            if (wort < k.capturedStart()) wort = text.indexOf(im_tag, k.capturedStart(), Qt::CaseInsensitive);
            if (wort < 0) break;  // no tag further on holds it
            versuchen = ende < 0 || wort < ende;
        }
        if (versuchen) {
            QRegularExpressionMatch m =
                basis::ab_suchen(ganz, text, k.capturedStart(), QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) return m;
        }
        if (ende < 0) break;
        pos = ende + 1;
    }
    return QRegularExpressionMatch();
}

}  // namespace suchmaschine
