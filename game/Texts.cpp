/*
 * Keeps the story lines and credit names in constant tables, built on the first call and handed
 * out by index as references that stay valid until the program exits.
 */
#include "game/Texts.h"

#include <array>

namespace q2::texts {

const std::string& StoryLine(int i) {
    static const std::array<std::string, 7> lines = {
        "西暦2035年、地球は四つの異星人から同時に侵略を受けた。",
        "火星人、金星人、プレアデス星人、そしてレティクル星人である。",
        "人類の兵器は、彼らの科学の前にまったく歯が立たなかった。",
        "だが異星人たちは、ひとつの勝負で決着をつけようと言ってきた。",
        "光の球を打ち合う宇宙の球技、クエンドルの大会である。",
        "大会に勝てば侵略はやめる。負ければ地球は彼らのものになる。",
        "地球代表に選ばれたのは君だ。人類の未来をそのパドルに託す！",
    };
    // A negative index becomes a huge unsigned one, so at() throws for it just as it does for 7.
    return lines.at(static_cast<std::size_t>(i));
}

const std::string& CreditName(int i) {
    static const std::array<std::string, 13> names = {
        "クエンドル運営委員会",   // 0 executive producer
        "コート設計班",           // 1 director
        "ステージ演出班",         // 2 direction
        "ゲームエンジン班",       // 3 program
        "サウンド工房",           // 4 sound effects
        "ドット絵班",             // 5 graphics
        "背景美術班",             // 6
        "ロゴデザイン班",         // 7
        "作曲チーム",             // 8 music
        "編曲チーム",             // 9
        "音源調整班",             // 10
        "Quendle 2 プロジェクト", // 11 last credit
        "テストプレイの皆さん",   // 12 cooperation
    };
    // A name's position is its index, so inserting one in the middle would shift the credits after
    // it.
    return names.at(static_cast<std::size_t>(i));
}

} // namespace q2::texts
