<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>Quendle2</name>
    <message>
        <source>白: 左へ</source>
        <translation>White: left</translation>
    </message>
    <message>
        <source>白: 右へ</source>
        <translation>White: right</translation>
    </message>
    <message>
        <source>白: 押す (速い球・スマッシュ)</source>
        <translation>White: push (fast shot, smash)</translation>
    </message>
    <message>
        <source>白: 引く (ためる)</source>
        <translation>White: draw back (charge)</translation>
    </message>
    <message>
        <source>赤: 左へ</source>
        <translation>Red: left</translation>
    </message>
    <message>
        <source>赤: 右へ</source>
        <translation>Red: right</translation>
    </message>
    <message>
        <source>赤: 押す (速い球・スマッシュ)</source>
        <translation>Red: push (fast shot, smash)</translation>
    </message>
    <message>
        <source>赤: 引く (ためる)</source>
        <translation>Red: draw back (charge)</translation>
    </message>
    <message>
        <source>いまのキー (設定 → キー設定… で変えられます。テンキーはいつでも白を動かします):</source>
        <translation>Your keys now (Settings → Keys… changes them; the keypad always plays white):</translation>
    </message>
    <message>
        <source>キーを押してください…</source>
        <translation>Press a key…</translation>
    </message>
    <message>
        <source>キー設定</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>動きを選んで、使いたいキーを押してください。テンキーはいつでも白を動かします。</source>
        <translation>Choose a move, then press the key you want for it. The keypad always plays white.</translation>
    </message>
    <message>
        <source>標準に戻す(&amp;D)</source>
        <translation>&amp;Defaults</translation>
    </message>
    <message>
        <source>キー設定(&amp;Y)...</source>
        <translation>Ke&amp;ys...</translation>
    </message>
    <message>
        <source>あなた: %1　入力遅延 %2 フレーム (%3)</source>
        <translation>You: %1 · input delay %2 frames (%3)</translation>
    </message>
    <message>
        <source>　経路: %1、往復 %2</source>
        <translation> · path: %1, round trip %2</translation>
    </message>
    <message>
        <source>部屋 %1 を探しています…</source>
        <translation>Looking for room %1…</translation>
    </message>
    <message>
        <source>UPnP のルーターが応答しません</source>
        <translation>no UPnP router answered</translation>
    </message>
    <message>
        <source>UPnP のルーターがインターネットにつながっていません</source>
        <translation>the UPnP router is not connected</translation>
    </message>
    <message>
        <source>NAT-PMP のルーターに公開の外側アドレスがありません (別の NAT の内側かもしれません)</source>
        <translation>the NAT-PMP router has no public outside address (it may be behind another NAT)</translation>
    </message>
    <message>
        <source>NAT-PMP のルーターが応答しません</source>
        <translation>no NAT-PMP router answered</translation>
    </message>
    <message>
        <source>NAT-PMP: デフォルトゲートウェイがありません</source>
        <translation>NAT-PMP: no default gateway</translation>
    </message>
    <message>
        <source>接続を拒否されました</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>時間切れです</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>そこへの経路がありません</source>
        <translation>no route to it</translation>
    </message>
    <message>
        <source>部屋の鍵を作れません</source>
        <translation>the room's key cannot be made</translation>
    </message>
    <message>
        <source>接続できません</source>
        <translation>cannot connect</translation>
    </message>
    <message>
        <source>接続が切れました</source>
        <translation>the connection was lost</translation>
    </message>
    <message>
        <source>中継サーバーを通しても経路がありません</source>
        <translation>no path, not even through the relay</translation>
    </message>
    <message>
        <source>このマシンのアドレスを集められません</source>
        <translation>cannot gather this machine's addresses</translation>
    </message>
    <message>
        <source>相手のアドレスを読めません</source>
        <translation>the other side's addresses cannot be read</translation>
    </message>
    <message>
        <source>経路が使えなくなりました</source>
        <translation>the path stopped working</translation>
    </message>
    <message>
        <source>STUN サーバーが応答しませんでした</source>
        <translation>the STUN server did not answer</translation>
    </message>
    <message>
        <source>接続できませんでした (エラー %1)</source>
        <translation>the connection failed (error %1)</translation>
    </message>
    <message>
        <source>%1 秒以内に応答がありません</source>
        <translation>no answer within %1 s</translation>
    </message>
    <message>
        <source>制作: Quendle 2 プロジェクト</source>
        <translation>Made by the Quendle 2 Project</translation>
    </message>
    <message>
        <source>遊び方はヘルプ (F6) にあります</source>
        <translation>How to play: see the help (F6)</translation>
    </message>
    <message>
        <source>相手に伝えてください</source>
        <translation>Give it to the other player</translation>
    </message>
    <message>
        <source>部屋コードで参加できます。(アドレスで参加する相手のためのルーターの転送はできませんでした: %1)</source>
        <translation>Players can join by the room code. (The router's forwarding, for a player who joins by address, could not be made: %1)</translation>
    </message>
    <message>
        <source>ランデブー %1 との接続が切れました: %2 — 戻り次第、同じ部屋コードで開き直します</source>
        <translation>Lost the rendezvous %1: %2 — the room reopens under the same code when it is back</translation>
    </message>
    <message>
        <source>部屋を開き直しました: 上の部屋コードはそのまま使えます</source>
        <translation>The room is open again: the room code above still works</translation>
    </message>
    <message>
        <source>部屋を開きました: 上の部屋コードを相手に伝えてください</source>
        <translation>The room is open: give the other player the room code above</translation>
    </message>
    <message>
        <source>ランデブー %1 に接続できません: %2 — 部屋コードなしで、ポート %3 で待っています (%4)</source>
        <translation>Cannot reach the rendezvous %1: %2 — no room code; waiting on port %3 (%4)</translation>
    </message>
    <message>
        <source>ランデブー %1 に接続できません: %2</source>
        <translation>Cannot reach the rendezvous %1: %2</translation>
    </message>
    <message>
        <source>部屋コード</source>
        <translation>Room code</translation>
    </message>
    <message>
        <source>コピー(&amp;O)</source>
        <translation>C&amp;opy</translation>
    </message>
    <message>
        <source>ホスト名か IP アドレス (:ポート)、または部屋コード (例: K3VQ-7HXM)</source>
        <translation>A host name or IP address (:port), or a room code (such as K3VQ-7HXM)</translation>
    </message>
    <message>
        <source>部屋コードで参加する相手には、ルーターの設定は要りません。アドレスで参加する相手には、このポート (UDP) がルーターで開いている必要があります (UPnP か NAT-PMP で自動で開けます)。</source>
        <translation>A player who joins by room code needs nothing of the router. For a player who joins by address, this UDP port must be open on the router (UPnP or NAT-PMP opens it by itself).</translation>
    </message>
    <message>
        <source>インターネット越しに相手を待つには、このポート (UDP) がルーターで開いている必要があります (UPnP か NAT-PMP で自動で開けます)。</source>
        <translation>To be joined over the internet, this UDP port must be open on the router (UPnP or NAT-PMP opens it by itself).</translation>
    </message>
    <message>
        <source>ランデブーは mqtt://ホスト[:ポート] か mqtts://ホスト[:ポート] と書いてください (「%1」は読めません)。</source>
        <translation>Write the rendezvous as mqtt://HOST[:PORT] or mqtts://HOST[:PORT] (“%1” cannot be read).</translation>
    </message>
    <message>
        <source>STUN サーバーは アドレス[:ポート] と書いてください (「%1」は読めません)。</source>
        <translation>Write the STUN server as ADDRESS[:PORT] (“%1” cannot be read).</translation>
    </message>
    <message>
        <source>TURN 中継は turn://ユーザー@アドレス[:ポート] と書き、パスワードを下の欄に入れてください。</source>
        <translation>Write the TURN relay as turn://USER@ADDRESS[:PORT], and its password in the box below.</translation>
    </message>
    <message>
        <source>部屋コードで参加するには、ランデブーの欄にブローカーのアドレスを入れてください。</source>
        <translation>To join by room code, put a broker's address in the Rendezvous box.</translation>
    </message>
    <message>
        <source>%1× (この画面に収まりません)</source>
        <translation>%1× (does not fit this screen)</translation>
    </message>
    <message>
        <source>よそ見の間、一時停止しています (F3 で再開)</source>
        <translation>Paused while you looked away (F3 resumes)</translation>
    </message>
    <message>
        <source>対戦は止まらずに続いています: %1が待っています</source>
        <translation>The match goes on without pausing: %1 is waiting</translation>
    </message>
    <message>
        <source>対戦の終了</source>
        <translation>End the match</translation>
    </message>
    <message>
        <source>二人の対戦を終了しますか?</source>
        <translation>End the match for both players?</translation>
    </message>
    <message>
        <source>終了する(&amp;E)</source>
        <translation>&amp;End it</translation>
    </message>
    <message>
        <source>続ける(&amp;P)</source>
        <translation>&amp;Play on</translation>
    </message>
    <message>
        <source>球の速さ: いまは速い (押すと遅くなります)</source>
        <translation>Ball speed: fast now (press for slow)</translation>
    </message>
    <message>
        <source>球の速さ: いまは遅い (押すと速くなります)</source>
        <translation>Ball speed: slow now (press for fast)</translation>
    </message>
    <message>
        <source>コンピューター: いまは普通 (押すと易しくなります)</source>
        <translation>Computer: normal now (press for easy)</translation>
    </message>
    <message>
        <source>コンピューター: いまは易しい (押すと普通になります)</source>
        <translation>Computer: easy now (press for normal)</translation>
    </message>
    <message>
        <source>    STAGE1 地球人　　　　　ゲーム開始(F1)</source>
        <translation>STAGE1 Earthlings
Start (F1)</translation>
    </message>
    <message>
        <source>    STAGE2 火星人　　　　　ゲーム開始(F1)</source>
        <translation>STAGE2 Martians
Start (F1)</translation>
    </message>
    <message>
        <source>    STAGE3 金星人　　　　　ゲーム開始(F1)</source>
        <translation>STAGE3 Venusians
Start (F1)</translation>
    </message>
    <message>
        <source> STAGE4 プレアデス星人　　ゲーム開始(F1)</source>
        <translation>STAGE4 Pleiadians
Start (F1)</translation>
    </message>
    <message>
        <source> STAGE5 レティクル星人　　ゲーム開始(F1)</source>
        <translation>STAGE5 Reticulans
Start (F1)</translation>
    </message>
    <message>
        <source>12月1日</source>
        <translation>December 1</translation>
    </message>
    <message>
        <source>2035年</source>
        <translation>2035</translation>
    </message>
    <message>
        <source>3面に行けるとでも思ったのか？</source>
        <translation>Did you really think you could go to stage 3?</translation>
    </message>
    <message>
        <source>4面に行けるとでも思ったのか？</source>
        <translation>Did you really think you could go to stage 4?</translation>
    </message>
    <message>
        <source>5面に行けるとでも思ったのか？</source>
        <translation>Did you really think you could go to stage 5?</translation>
    </message>
    <message>
        <source>Quendle 2 のﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Quendle 2</translation>
    </message>
    <message>
        <source>Quendle 2 プロジェクト</source>
        <translation>Quendle 2 Project</translation>
    </message>
    <message>
        <source>Quendle 2 ヘルプ</source>
        <translation>Quendle 2 Help</translation>
    </message>
    <message>
        <source>←ｽﾏｯｼｭﾎﾟｲﾝﾄ</source>
        <translation>← Smash points</translation>
    </message>
    <message>
        <source>この作品はフィクションであり、実在する人物団体とは一切関係ありません。</source>
        <translation>This is a work of fiction. Any resemblance to real persons or organisations is coincidental.</translation>
    </message>
    <message>
        <source>Quendle 2  Version 2.99792458</source>
        <translation>Quendle 2, version 2.99792458</translation>
    </message>
    <message>
        <source>この作品はフリーソフトウェアです。</source>
        <translation>This game is free software under the MIT licence.</translation>
    </message>
    <message>
        <source>だが異星人たちは、ひとつの勝負で決着をつけようと言ってきた。</source>
        <translation>But the aliens proposed to settle it all with a single contest.</translation>
    </message>
    <message>
        <source>やり直し(F2)</source>
        <translation>Retry (F2)</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>クエンドル運営委員会</source>
        <translation>Quendle Committee</translation>
    </message>
    <message>
        <source>グラフィック</source>
        <translation>Graphics</translation>
    </message>
    <message>
        <source>ゲーム(&amp;G)</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>ゲームやり直し</source>
        <translation>Retry game</translation>
    </message>
    <message>
        <source>ゲームエンジン班</source>
        <translation>Game Engine Team</translation>
    </message>
    <message>
        <source>ゲーム開始</source>
        <translation>Start game</translation>
    </message>
    <message>
        <source>ゲーム開始(F1)</source>
        <translation>Start game (F1)</translation>
    </message>
    <message>
        <source>コート設計班</source>
        <translation>Court Design Team</translation>
    </message>
    <message>
        <source>サウンド工房</source>
        <translation>Sound Workshop</translation>
    </message>
    <message>
        <source>ステージ演出班</source>
        <translation>Stage Team</translation>
    </message>
    <message>
        <source>タイトルへ戻る</source>
        <translation>Back to title</translation>
    </message>
    <message>
        <source>テストプレイの皆さん</source>
        <translation>All our play-testers</translation>
    </message>
    <message>
        <source>データフォルダ %1 を使えません (%2)</source>
        <translation>Cannot use the data folder %1 (%2).</translation>
    </message>
    <message>
        <source>ドット絵班</source>
        <translation>Pixel Art Team</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Quendle 2</translation>
    </message>
    <message>
        <source>ファイルがありません (missing)</source>
        <translation>The file is missing.</translation>
    </message>
    <message>
        <source>プログラム</source>
        <translation>Programming</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ヘルプファイル「%1」を開けません。</source>
        <translation>Cannot open the help file “%1”.</translation>
    </message>
    <message>
        <source>ロゴデザイン班</source>
        <translation>Logo Design Team</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>一時停止(F3)</source>
        <translation>Pause (F3)</translation>
    </message>
    <message>
        <source>人類の兵器は、彼らの科学の前にまったく歯が立たなかった。</source>
        <translation>Humanity's weapons were no match for their science.</translation>
    </message>
    <message>
        <source>人類は勝利した。</source>
        <translation>Humanity has won.</translation>
    </message>
    <message>
        <source>作曲チーム</source>
        <translation>Composers</translation>
    </message>
    <message>
        <source>光の球を打ち合う宇宙の球技、クエンドルの大会である。</source>
        <translation>A tournament of Quendle, the cosmic game played with a ball of light.</translation>
    </message>
    <message>
        <source>制作</source>
        <translation>Made by</translation>
    </message>
    <message>
        <source>制作　Quendle 2 プロジェクト</source>
        <translation>Made by the Quendle 2 Project</translation>
    </message>
    <message>
        <source>制作協力者</source>
        <translation>Contributors</translation>
    </message>
    <message>
        <source>効果音</source>
        <translation>Sound effects</translation>
    </message>
    <message>
        <source>勝ちポイント</source>
        <translation>Points to win</translation>
    </message>
    <message>
        <source>勝ちポイント(&amp;P)</source>
        <translation>&amp;Points to win</translation>
    </message>
    <message>
        <source>地球代表に選ばれたのは君だ。人類の未来をそのパドルに託す！</source>
        <translation>You are Earth's champion. Humanity's future rests on your paddle!</translation>
    </message>
    <message>
        <source>大会に勝てば侵略はやめる。負ければ地球は彼らのものになる。</source>
        <translation>Win, and the invasion ends. Lose, and Earth is theirs.</translation>
    </message>
    <message>
        <source>提供者</source>
        <translation>Presented by</translation>
    </message>
    <message>
        <source>易</source>
        <translation>Easy</translation>
    </message>
    <message>
        <source>普</source>
        <translation>Norm</translation>
    </message>
    <message>
        <source>演出</source>
        <translation>Staging</translation>
    </message>
    <message>
        <source>火星人、金星人、プレアデス星人、そしてレティクル星人である。</source>
        <translation>They were the Martians, Venusians, Pleiadians and Reticulans.</translation>
    </message>
    <message>
        <source>監督</source>
        <translation>Director</translation>
    </message>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>終了(F5)</source>
        <translation>Quit (F5)</translation>
    </message>
    <message>
        <source>編曲チーム</source>
        <translation>Arrangers</translation>
    </message>
    <message>
        <source>背景美術班</source>
        <translation>Background Art Team</translation>
    </message>
    <message>
        <source>製作総指揮</source>
        <translation>Executive Producer</translation>
    </message>
    <message>
        <source>西暦2035年、地球は四つの異星人から同時に侵略を受けた。</source>
        <translation>In 2035, Earth was invaded by four alien races at once.</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>Se&amp;ttings</translation>
    </message>
    <message>
        <source>読む権限がありません (permission denied)</source>
        <translation>Permission denied.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>遅</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>遊んでくれた皆さんに感謝します。</source>
        <translation>Thank you all for playing.</translation>
    </message>
    <message>
        <source>音楽</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>音源調整班</source>
        <translation>Sound Tuning Team</translation>
    </message>
    <message>
        <source>ＯＫ</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>ＯＫ　2面へ行けます。</source>
        <translation>Password accepted. Go to stage 2?</translation>
    </message>
    <message>
        <source>ＯＫ　3面へ行けます。</source>
        <translation>Password accepted. Go to stage 3?</translation>
    </message>
    <message>
        <source>ＯＫ　4面へ行けます。</source>
        <translation>Password accepted. Go to stage 4?</translation>
    </message>
    <message>
        <source>ＯＫ　5面へ行けます。</source>
        <translation>Password accepted. Go to stage 5?</translation>
    </message>
    <message>
        <source>ＯＫ　エンディングです。</source>
        <translation>Password accepted. Watch the ending?</translation>
    </message>
    <message>
        <source>Ｔ</source>
        <translation>T</translation>
    </message>
    <message>
        <source>BGM</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>1(&amp;1)</source>
        <translation>&amp;1</translation>
    </message>
    <message>
        <source>2(&amp;2)</source>
        <translation>&amp;2</translation>
    </message>
    <message>
        <source>3(&amp;3)</source>
        <translation>&amp;3</translation>
    </message>
    <message>
        <source>4(&amp;4)</source>
        <translation>&amp;4</translation>
    </message>
    <message>
        <source>5(&amp;5)</source>
        <translation>&amp;5</translation>
    </message>
    <message>
        <source>タイトルへ戻る(F4)</source>
        <translation>Back to title (F4)</translation>
    </message>
    <message>
        <source>PASS WORD</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>next stage's pass word: st2</source>
        <translation>Next stage password: st2</translation>
    </message>
    <message>
        <source>next stage's pass word: 7</source>
        <translation>Next stage password: 7</translation>
    </message>
    <message>
        <source>next stage's pass word: 61</source>
        <translation>Next stage password: 61</translation>
    </message>
    <message>
        <source>next stage's pass word: 385</source>
        <translation>Next stage password: 385</translation>
    </message>
    <message>
        <source>next stage's pass word: 5281</source>
        <translation>Next stage password: 5281</translation>
    </message>
    <message>
        <source>Stage1 clear!</source>
        <translation>Stage 1 clear!</translation>
    </message>
    <message>
        <source>Stage2 clear!</source>
        <translation>Stage 2 clear!</translation>
    </message>
    <message>
        <source>Stage3 clear!</source>
        <translation>Stage 3 clear!</translation>
    </message>
    <message>
        <source>Stage4 clear!</source>
        <translation>Stage 4 clear!</translation>
    </message>
    <message>
        <source>ENDING PASS WORD : QRV</source>
        <translation>Ending password: QRV</translation>
    </message>
    <message>
        <source>Get!</source>
        <translation>Point!</translation>
    </message>
    <message>
        <source>END(F5)</source>
        <translation>Quit (F5)</translation>
    </message>
    <message>
        <source>vs MODE(&amp;M)</source>
        <translation>Two-player &amp;match</translation>
    </message>
    <message>
        <source>vs CPU MODE(&amp;C)</source>
        <translation>Against the &amp;computer</translation>
    </message>
    <message>
        <source>STORY(&amp;S)</source>
        <translation>&amp;Story</translation>
    </message>
    <message>
        <source>白</source>
        <translation>WHITE</translation>
    </message>
    <message>
        <source>赤</source>
        <translation>RED</translation>
    </message>
    <message>
        <source>ネットワーク対戦(&amp;N)...</source>
        <translation>&amp;Network match...</translation>
    </message>
    <message>
        <source>全画面表示(&amp;F)</source>
        <translation>&amp;Full screen</translation>
    </message>
    <message>
        <source>音楽の音量(&amp;V)</source>
        <translation>Music &amp;volume</translation>
    </message>
    <message>
        <source>効果音の音量(&amp;E)</source>
        <translation>&amp;Effects volume</translation>
    </message>
    <message>
        <source>画面に合わせる</source>
        <translation>Fit the screen</translation>
    </message>
    <message>
        <source>拡大 (次回の起動から)(&amp;Z)</source>
        <translation>&amp;Zoom (from the next start)</translation>
    </message>
    <message>
        <source>言語 (次回の起動から)(&amp;L)</source>
        <translation>&amp;Language (from the next start)</translation>
    </message>
    <message>
        <source>ネットワーク対戦</source>
        <translation>Network match</translation>
    </message>
    <message>
        <source>相手を待つ・白(&amp;H)</source>
        <translation>&amp;Host: wait for the other player (white)</translation>
    </message>
    <message>
        <source>相手に接続する・赤(&amp;J)</source>
        <translation>&amp;Join the other player (red)</translation>
    </message>
    <message>
        <source>ランデブー(&amp;V):</source>
        <translation>Rende&amp;zvous:</translation>
    </message>
    <message>
        <source>ポート(&amp;P):</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>アドレス(&amp;A):</source>
        <translation>&amp;Address:</translation>
    </message>
    <message>
        <source>このネットワークに知らせる(&amp;L)</source>
        <translation>&amp;List the match on this network</translation>
    </message>
    <message>
        <source>このネットワークの対戦(&amp;M):</source>
        <translation>&amp;Matches on this network:</translation>
    </message>
    <message>
        <source>%1 — %2 (対戦中)</source>
        <translation>%1 — %2 (busy)</translation>
    </message>
    <message>
        <source>%1 — %2 (待っています)</source>
        <translation>%1 — %2 (waiting)</translation>
    </message>
    <message>
        <source>相手に伝えるアドレス: %1</source>
        <translation>Give the other player: %1</translation>
    </message>
    <message>
        <source>相手に伝えるアドレス: %1 (同じネットワークからは %2)</source>
        <translation>Give the other player: %1 (on this network: %2)</translation>
    </message>
    <message>
        <source>ルーターが転送をなくしていたので、転送し直しました。</source>
        <translation>The router had dropped the port's forwarding (did it restart?); it forwards again. </translation>
    </message>
    <message>
        <source>ルーターが転送をなくし、転送し直せません: %1 (外からはこのホストに届きません)</source>
        <translation>The router dropped the port's forwarding and will not make it again: %1 (players outside cannot reach this host)</translation>
    </message>
    <message>
        <source>部屋 %1 はありません (コードの間違いか、使用済みです)</source>
        <translation>There is no room %1 (a wrong code, or one already used)</translation>
    </message>
    <message>
        <source>部屋コードで参加するにはランデブーの設定が必要です (--lobby)</source>
        <translation>Joining by room code needs a rendezvous (--lobby)</translation>
    </message>
    <message>
        <source>相手への経路: %1 (%2)</source>
        <translation>The path to the other player: %1 (%2)</translation>
    </message>
    <message>
        <source>直接</source>
        <translation>direct</translation>
    </message>
    <message>
        <source>NAT 越し</source>
        <translation>through NAT</translation>
    </message>
    <message>
        <source>中継サーバー経由</source>
        <translation>relayed</translation>
    </message>
    <message>
        <source>相手への経路がありません: %1</source>
        <translation>No path to the other player: %1</translation>
    </message>
    <message>
        <source>相手への経路がありません (%1)。ランデブー経由で対戦します</source>
        <translation>No path to the other player (%1): the match goes through the rendezvous instead</translation>
    </message>
    <message>
        <source>ランデブー経由の中継</source>
        <translation>relayed through the rendezvous</translation>
    </message>
    <message>
        <source>中継サーバー %1 がアドレスをくれません (ユーザー名かパスワードが違うか、届きません)。中継なしで経路を探します</source>
        <translation>The relay %1 gave no address (it refused the user or password, or cannot be reached); looking for a path without it</translation>
    </message>
    <message>
        <source>中継サーバー %1 がユーザー名かパスワードを受け付けません。中継なしで経路を探します</source>
        <translation>The relay %1 refused the user or password; looking for a path without it</translation>
    </message>
    <message>
        <source>中継サーバー %1 が応答しません。中継なしで経路を探します</source>
        <translation>The relay %1 does not answer; looking for a path without it</translation>
    </message>
    <message>
        <source>STUN サーバー %1 が応答しません (このマシンのルーターの外側のアドレスがわかりません)</source>
        <translation>The STUN server %1 does not answer (this machine's address outside its router is unknown)</translation>
    </message>
    <message>
        <source>STUN サーバー(&amp;S):</source>
        <translation>&amp;STUN server:</translation>
    </message>
    <message>
        <source>TURN 中継(&amp;T):</source>
        <translation>&amp;TURN relay:</translation>
    </message>
    <message>
        <source>TURN パスワード(&amp;W):</source>
        <translation>TURN pass&amp;word:</translation>
    </message>
    <message>
        <source>ルーターはポートを開けませんでした: %1 (LAN では不要です)</source>
        <translation>The router did not open the port: %1 (on a LAN nothing is needed)</translation>
    </message>
    <message>
        <source>ルーターがさらに別の NAT の内側にあります (プロバイダーの共有アドレスなど): 外からはこのホストに届きません。相手にホストしてもらうか、部屋コードで対戦してください (--lobby)</source>
        <translation>Your router is behind another NAT (the provider's shared address, or a private one): players outside cannot reach this host; let the other player host, or play by room code (--lobby)</translation>
    </message>
    <message>
        <source>入力遅延(&amp;D):</source>
        <translation>Input &amp;delay:</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>automatic</translation>
    </message>
    <message>
        <source> フレーム</source>
        <translation> frames</translation>
    </message>
    <message>
        <source>自分のキーをすぐ動かし、相手の遅れは後から直す(&amp;R)</source>
        <translation>My keys act at once; the other player's are corrected as they arrive (&amp;rollback)</translation>
    </message>
    <message>
        <source>ポート %1 で待てません: %2</source>
        <translation>Cannot wait on port %1: %2</translation>
    </message>
    <message>
        <source>ポート %1 で相手を待っています</source>
        <translation>Waiting for the other player on port %1</translation>
    </message>
    <message>
        <source>アドレスが正しくありません: %1</source>
        <translation>Not an address: %1</translation>
    </message>
    <message>
        <source>%1 に接続しています…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>%1 が見つかりません</source>
        <translation>Cannot find %1</translation>
    </message>
    <message>
        <source>相手を見失いました: 相手のゲームが %1 秒間進みません</source>
        <translation>Lost the other player: their game has not moved on for %1 s</translation>
    </message>
    <message>
        <source>このマシンが %1 秒間止まっていたため、対戦は終わりました</source>
        <translation>This machine stood still for %1 s, so the match ended</translation>
    </message>
    <message>
        <source>相手が応答しなくなりました</source>
        <translation>The other player stopped answering</translation>
    </message>
    <message>
        <source>ネットワークを使えません: %1</source>
        <translation>Cannot use the network: %1</translation>
    </message>
    <message>
        <source>対戦を修正できなくなったため、終了しました</source>
        <translation>The match could not be corrected and ended</translation>
    </message>
    <message>
        <source>相手が去りました</source>
        <translation>The other player left</translation>
    </message>
    <message>
        <source>二つのゲームが %1 でずれました</source>
        <translation>The two games diverged at %1</translation>
    </message>
    <message>
        <source>フレーム %1 (%2 秒)</source>
        <translation>frame %1 (%2 s)</translation>
    </message>
    <message>
        <source>%1 から応答がありません。同じネットワークにいるなら、一覧からホストを選んでください</source>
        <translation>No answer from %1; if you are on the same network, choose the host from the list</translation>
    </message>
    <message>
        <source>相手のゲームは別のバージョンです</source>
        <translation>The other player's game is another version</translation>
    </message>
    <message>
        <source>%1を待っています…</source>
        <translation>Waiting for %1…</translation>
    </message>
    <message>
        <source>相手の応答が途絶えました。ポート %1 で待ち直しています</source>
        <translation>The other player went quiet before the start; waiting again on port %1</translation>
    </message>
    <message>
        <source>%1が一時停止しました</source>
        <translation>Paused by %1</translation>
    </message>
    <message>
        <source>相手を見失いました: %1 秒間応答がありません</source>
        <translation>Lost the other player: no answer for %1 s</translation>
    </message>
    <message>
        <source>相手はすでに対戦中です</source>
        <translation>That player is already in a match</translation>
    </message>
    <message>
        <source>相手のゲームは計算が異なります (別のビルド)</source>
        <translation>The other player's game computes differently (another build)</translation>
    </message>
    <message>
        <source>%1 に書き込めないため、記録を止めました</source>
        <translation>Recording stopped: cannot write %1</translation>
    </message>
    <message>
        <source>UPnP: ルーターが外側のアドレスを教えません</source>
        <translation>UPnP: the router gives no outside address</translation>
    </message>
    <message>
        <source>UPnP: ルーターのポート %1〜%2 はすべて使われています</source>
        <translation>UPnP: the router's ports %1 to %2 are taken</translation>
    </message>
    <message>
        <source>NAT-PMP: ルーターが断りました (%1)</source>
        <translation>NAT-PMP: the router refused (%1)</translation>
    </message>
    <message>
        <source>二つのルーターのあいだに直接の経路がありません、TURN 中継が必要です (--turn)</source>
        <translation>no direct path between the two routers; a TURN relay is needed: --turn</translation>
    </message>
    <message>
        <source>そのアドレスはすでに使われています</source>
        <translation>the address is already in use</translation>
    </message>
    <message>
        <source>許可がありません</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>そのアドレスはこのマシンにありません</source>
        <translation>the address is not available on this machine</translation>
    </message>
    <message>
        <source>資源が足りません (開いているファイルが多すぎるかもしれません)</source>
        <translation>out of resources (too many open files?)</translation>
    </message>
    <message>
        <source>このシステムはその操作に対応していません</source>
        <translation>this system does not support the operation</translation>
    </message>
    <message>
        <source>ソケットのエラー %1</source>
        <translation>socket error %1</translation>
    </message>
    <message>
        <source>ページのデータチャネル</source>
        <translation>a page's data channel</translation>
    </message>
</context>
</TS>
