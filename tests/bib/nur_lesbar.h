#pragma once
// A folder that takes no new file while this lives, as for a user without write permission
// there: its write permission is taken away, and the superuser, who would write all the same,
// loses the right to override permissions in the calling thread meanwhile (Linux). Only that
// thread is bound: work of the test on other threads still writes.

#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace testbib {

class NurLesbarerOrdner {
public:
    explicit NurLesbarerOrdner(const QString& ordner) : ordner_(ordner), vorher_(QFile::permissions(ordner)) {
        QFile::setPermissions(ordner_, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                           QFileDevice::ExeUser);
#ifdef Q_OS_LINUX
        if (geteuid() == 0 && faehigkeiten(false, rechte_)) {
            __user_cap_data_struct ohne[2] = {rechte_[0], rechte_[1]};
            ohne[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            gesenkt_ = faehigkeiten(true, ohne);
        }
#endif
    }
    ~NurLesbarerOrdner() {
#ifdef Q_OS_LINUX
        if (gesenkt_) faehigkeiten(true, rechte_);
#endif
        QFile::setPermissions(ordner_, vorher_);
    }
    NurLesbarerOrdner(const NurLesbarerOrdner&) = delete;
    NurLesbarerOrdner& operator=(const NurLesbarerOrdner&) = delete;

private:
#ifdef Q_OS_LINUX
    // The calling thread's capabilities, read or set.
    static bool faehigkeiten(bool setzen, __user_cap_data_struct* daten) {
        __user_cap_header_struct kopf{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(setzen ? SYS_capset : SYS_capget, &kopf, daten) == 0;
    }
    __user_cap_data_struct rechte_[2] = {};
    bool gesenkt_ = false;
#endif
    QString ordner_;
    QFileDevice::Permissions vorher_;
};

}  // namespace testbib
