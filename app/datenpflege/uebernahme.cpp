#include "datenpflege/uebernahme.h"

namespace datenpflege {

std::pair<bool, QString> uebernahme_anwenden() {
    return {false, QString()};
}

}  // namespace datenpflege
