// The updater's record of a pending update ("updates/update_info.xml"): the
// version the downloaded update leads to and the one it starts from, the
// file that holds its expected checksum and the downloaded file.
#ifndef QUILLO_GAMEUTILS_UPDATEINFO_H
#define QUILLO_GAMEUTILS_UPDATEINFO_H

#include <string>

namespace quillo {

struct UpdateInfo
{
    std::string update_version;
    std::string update_from_version;
    std::string checksum_file;
    std::string filename;
};

} // namespace quillo

#endif
