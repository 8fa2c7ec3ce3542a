// A write cut short, as a full disk or a kill midway would cut it: while an
// instance lives, no file of the process grows past the limit (a write that
// would is answered EFBIG, "File too large", instead of the signal).
#ifndef KEST_TESTING_FILESIZELIMIT_H
#define KEST_TESTING_FILESIZELIMIT_H

#include <csignal>
#include <sys/resource.h>

namespace kest_test {

class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        myHandler = std::signal(SIGXFSZ, SIG_IGN);
        myHeld = getrlimit(RLIMIT_FSIZE, &myOld) == 0;
        rlimit limit = myOld;
        limit.rlim_cur = bytes;
        myHeld = myHeld && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit()
    {
        if (myHeld) setrlimit(RLIMIT_FSIZE, &myOld);
        std::signal(SIGXFSZ, myHandler);
    }
    bool IsHeld() const { return myHeld; }

private:
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    rlimit myOld{};
    bool myHeld = false;
    void (*myHandler)(int) = SIG_DFL;
};

} // namespace kest_test

#endif
