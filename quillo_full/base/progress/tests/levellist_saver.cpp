// Saves the player's level list over and over until it is killed: the other
// half of the test that kills a save at random moments.
#include "quillo_full/base/progress/levellist.h"

#include <string>

int main()
{
    quillo::CQuilloLevelList* list = quillo::CQuilloLevelList::GetSingletonPtr();
    for (int i = 1; i <= 400; ++i) list->AddLevel("levels/level_" + std::to_string(i) + ".xml");
    for (unsigned round = 0;; ++round) {
        list->myCurrentLevel = static_cast<int>(round % 400) + 1;
        list->myLastPlayedLevel = list->GetLevelFilename(list->myCurrentLevel);
        list->AdvanceToNextLevel();
    }
}
