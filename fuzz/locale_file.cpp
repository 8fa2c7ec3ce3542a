// Locale files ("data/locales/<code>.xml"; a player may drop one in): the
// input as the current language's file, found and named as the game lists
// its languages, loaded into the text table and looked up, and the table
// written back.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/localization/localization.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/locale/locale.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    std::filesystem::create_directories("data/locales");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = quillo::GetLocaleFile("zz");
    kest_fuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    quillo::ReadLanguageName(file);
    quillo::SetLanguage("zz");
    kest::CLocalization* table = kest::CLocalization::GetSingletonPtr();
    table->GetText("LOL_ERROR");
    table->GetText("LOL_UNKNOWN_FILE_FORMAT!SORRY");
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(*table, "Locale"));
    return 0;
}
