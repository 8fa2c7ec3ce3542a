// The solution file side of the player: the file with its embedded level
// text and seal.
#include "quillo_full/play/playback/playbackplayer.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionrecords.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/base/utils/colorxml.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/scrambler/scrambler.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"

#include <sstream>

namespace quillo {

namespace {

// The level text as the loader reads it back: the writer puts it on lines
// of its own and the loader joins them, so line breaks do not survive.
std::string WithoutLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

kest::CXmlNode* TextNode(const std::string& name, const std::string& text)
{
    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName(name);
    node->SetRawContent(text);
    return node;
}

} // namespace

std::string ReadLevelText(const std::string& levelFile)
{
    const std::string extension = kest::ToLower(kest::GetFileExtension(levelFile));
    if (extension == "png") return ReadLevelFile(levelFile);
    if (extension != "xml") return std::string();
    std::vector<std::string> lines;
    if (!kest::ReadTextLines(levelFile, lines)) return std::string();
    std::string text;
    for (const std::string& line : lines) {
        std::string trimmed = kest::Trim(line);
        while (!trimmed.empty() && trimmed.back() == '\t') trimmed.pop_back();
        text += trimmed;
    }
    return text;
}

std::string MakeSolutionChecksum(const std::string& text, const std::string& key,
                                 const std::string& salt)
{
    std::string plain = (salt.empty() ? RandomString(kest::Random(16, 32)) : salt) + "\n" +
                        text + "\n" + LEVEL_PICTURE_GAME_VERSION + "\n";
    plain += kest::HashString(plain, 24);
    return kest::ScrambleString(plain, key);
}

std::string VerifySolutionChecksum(const std::string& seal, const std::string& key)
{
    const std::vector<std::string> pieces = kest::Split(kest::UnscrambleString(seal, key), "\n");
    if (pieces.size() < 4) return std::string();
    const std::string plain = pieces[0] + "\n" + pieces[1] + "\n" + pieces[2] + "\n";
    return kest::HashString(plain, 24) == pieces[3] ? pieces[1] : std::string();
}

std::string CPlaybackPlayer::GetIdentityText() const
{
    std::string text = myLevelFileName + kest::HashString(myLevelText, 32);
    if (myLevelStats) {
        const CLevelStats& s = *myLevelStats;
        text += std::to_string(s.myTime) + std::to_string(s.myDrawnObjects) +
                std::to_string(s.myDrawnRopes) + std::to_string(s.myClickedBall) +
                std::to_string(s.myDrawnPins) + std::to_string(s.myErasedObjects) +
                std::to_string(s.myDrawingUnderTheBall);
    }
    for (const CPlaybackAction& action : myActions)
        text += std::to_string(action.action) + std::to_string(action.time);
    return text;
}

bool CPlaybackPlayer::SaveToFile(const std::string& path)
{
    // The text is embedded as the loader will read it back, so both sides
    // seal the same identity.
    myLevelText = WithoutLineBreaks(myLevelText);
    myChecksum = MakeSolutionChecksum(GetIdentityText(), GetSolutionSealKey());

    kest::CXmlNode* root = kest::CXmlNode::CreateNewNode();
    root->SetName("Playback");
    root->AddAttributeText("version", SOLUTION_FILE_VERSION);
    root->AddChild(TextNode("Level", myLevelFileName));
    if (myLevelStats) root->AddChild(kest::XmlValueToNode(*myLevelStats, "LevelStats"));
    // The writer escapes the text, so a "</LevelData>" inside the level
    // cannot end the element early.
    root->AddChild(TextNode("LevelData", myLevelText));
    root->AddChild(TextNode("Checksum", myChecksum));
    for (CPlaybackAction& action : myActions) {
        kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
        node->SetName("PlaybackData");
        node->AddAttribute("time", kest::CAnyContainer(static_cast<unsigned int>(action.time)));
        node->AddAttribute("action", kest::CAnyContainer(static_cast<int>(action.action)));
        kest::CXmlNode* position = kest::CXmlNode::CreateNewNode();
        position->SetName("Position");
        position->AddAttribute("x", kest::CAnyContainer(action.position.x));
        position->AddAttribute("y", kest::CAnyContainer(action.position.y));
        node->AddChild(position);
        if (action.mousePath) node->AddChild(kest::XmlValueToNode(*action.mousePath, "MousePath"));
        node->AddChild(kest::XmlValueToNode(action.color, "Color"));
        root->AddChild(node);
    }
    const bool written = kest::WriteXmlFile(root, path);
    kest::CXmlNode::FreeNode(root);
    return written;
}

void CPlaybackPlayer::LoadSolution(const std::string& path)
{
    myLevelText.clear();
    std::string xml;
    // Solutions come from other players too: a file larger than any level
    // picture is no solution of ours.
    std::string bytes;
    if (!kest::ReadFileLimited(path, bytes, LEVEL_PICTURE_MAX_BYTES)) {
        kest::CLog::GetSingletonPtr()->Error()
            << "CPlaybackPlayer::LoadSolution() - unable to read " << path << std::endl;
        return;
    }
    std::istringstream file(bytes);
    // The level text is taken out by lines before the rest is parsed.
    int part = 0;  // 0 before the level text, 1 in it, 2 after it
    std::string line;
    while (kest::GetTextLine(file, line)) {
        if (part == 0 && line.find("<LevelData>") != std::string::npos) {
            part = 1;
        } else if (part == 1 && line.find("</LevelData>") != std::string::npos) {
            part = 2;
        } else if (part == 1) {
            myLevelText += line;
        } else {
            xml += line;
        }
    }
    // Ours is escaped by the writer (older files hold the level as it is).
    const std::string::size_type start = myLevelText.find_first_not_of(" \t");
    if (start != std::string::npos && myLevelText.compare(start, 4, "&lt;") == 0)
        myLevelText = kest::XmlDecodeEntities(myLevelText.substr(start));

    // A quit asked for meanwhile ends a long read (the player is not used then).
    kest::CXmlNode* root = kest::XmlReadStringUnlessQuitting(xml);
    myActions.clear();
    myChecksum.clear();
    if (root) {
        if (const kest::CXmlNode* level = kest::XmlFindChild(root, "Level"))
            myLevelFileName = level->GetContent();
        if (const kest::CXmlNode* checksum = kest::XmlFindChild(root, "Checksum"))
            myChecksum = checksum->GetContent();
        // Read back, so the identity on both sides holds the same items.
        if (const kest::CXmlNode* stats = kest::XmlFindChild(root, "LevelStats")) {
            CLevelStats record;
            kest::XmlNodeToValue(stats, record);
            SetLevelStats(&record);
        }
        for (int i = 0; i < root->GetChildCount(); ++i) {
            const kest::CXmlNode* node = root->GetChild(i);
            if (node->GetName() != "PlaybackData") continue;
            CPlaybackAction action;
            unsigned int time = 0;
            const bool timed = kest::XmlReadAttribute(node, "time", time);
            action.time = time;
            int type = 0;
            kest::XmlReadAttribute(node, "action", type);
            action.action = type;
            if (!timed && type == CPlaybackAction::STROKE) {
                kest::CLog::GetSingletonPtr()->Warning()
                    << "CPlaybackPlayer::LoadSolution() - stroke action without a time skipped" << std::endl;
                continue;
            }
            if (const kest::CXmlNode* position = kest::XmlFindChild(node, "Position")) {
                kest::XmlReadAttribute(position, "x", action.position.x);
                kest::XmlReadAttribute(position, "y", action.position.y);
            }
            if (const kest::CXmlNode* stroke = kest::XmlFindChild(node, "MousePath")) {
                std::unique_ptr<CMousePath> mousePath(new CMousePath);
                kest::XmlNodeToValue(stroke, *mousePath);
                if (!mousePath->GetPathPoints().empty()) action.mousePath = std::move(mousePath);
            }
            kest::XmlNodeToValue(kest::XmlFindChild(node, "Color"), action.color);
            myActions.push_back(std::move(action));
        }
        kest::CXmlNode::FreeNode(root);
    }

    mySealIntact = VerifySolutionChecksum(myChecksum, GetSolutionSealKey()) == GetIdentityText();
    if (!mySealIntact)
        kest::CLog::GetSingletonPtr()->Error() << "Solution, checksum mismatch" << std::endl;
}

} // namespace quillo
