// The game's own content texts: the story, the credits and the title-screen notes.
#pragma once

#include <string>

namespace q2::texts {

// The seven story lines, 0 to 6.
const std::string& StoryLine(int i);
// Names on the credit sheets and the last credit (index as used by the ending).
const std::string& CreditName(int i);

inline const std::string TitleCredit = "制作　Quendle 2 プロジェクト";
inline const std::string TitleNote1 = "(C) 2026";
inline const std::string TitleNote2 = "Quendle 2 Project";

} // namespace q2::texts
