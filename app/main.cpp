// Kelvaro entry. The full start-up sequence follows; for now the program starts its Qt
// application and leaves at once, so that the build yields the executable.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvaro"));
    QApplication::setOrganizationName(QStringLiteral("Ruvik Orsenhald"));
    return 0;
}
