/*
 * Runs the battle screen from its first question to the return to the menus. open sets up the
 * model and the score rows, then calls SetTopic, which clears the old question and shows a banner;
 * a one-second timer leads on to ShowAnswers, which starts the countdown, the media and the
 * buttons. Taps and props both end in an answer sent through ConnectManager, with the answered
 * flag keeping it to one per question. Results re-sort the rows, and OnQuestionEnd reveals the
 * right answer and starts the wait that requests the next question. Rows, buttons and banners are
 * cloned from hidden templates and reused.
 */
#include "screens/battle/UIBattleView.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "analytics/KochavaConst.h"
#include "analytics/KochavaDemo.h"
#include "app/AudioController.h"
#include "app/EventMgrHelper.h"
#include "config/PropConfig.h"
#include "config/QuestionConfig.h"
#include "config/StrUtils.h"
#include "engine/Audio.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Media.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "engine/WebRequest.h"
#include "game/ConnectManager.h"
#include "game/PkServerConst.h"
#include "net/http/PlayerManager.h"
#include "screens/battle/UIbattleModel.h"
#include "ui/framework/BaseController.h"
#include "ui/framework/TipsType.h"
#include "ui/framework/TopType.h"
#include "ui/framework/ViewHelpers.h"
#include "ui/framework/ViewManager.h"
#include "update/LoadUtils.h"
#include "update/PathUtils.h"

using namespace ViewHelpers;

namespace {

constexpr int kQuestionText = 441;  // "Question {0}"
constexpr float kAnswerSpacing = 150;
constexpr float kScoreRowArea = 1064;
constexpr float kScoreRowMaxSpacing = 260;
// Far outside the canvas: HideContent parks the GIF node here while leaving it active, and
// UpdateContent brings it back to the origin.
const Vec2 kGifHidden{9999, 9999};

// `name` up to its first "." (the media players add their own extensions).
std::string Stem(const std::string& name) {
    // A name without a dot comes back whole, because find gives npos and substr then takes
    // everything. "a.b.mp4" becomes "a".
    return name.substr(0, name.find('.'));
}

// Media names come from the question table, which the player service delivers: a name that
// would leave its folder is refused before it becomes a path.
bool SafeMediaName(const std::string& name, const char* kind) {
    if (LoadUtils::IsSafePictureName(name)) return true;
    DebugLog::LogError(std::string("UIBattleView: refused ") + kind + " name \"" + name + "\"");
    return false;
}

bool IsWebAddress(const std::string& name) {
    // rfind with position 0 can match only at the start, so an address further inside a name does
    // not count. The test is case-sensitive.
    return name.rfind("http://", 0) == 0 || name.rfind("https://", 0) == 0;
}

// A question's video, animation or sound named by a web address (a host's own question pack):
// fetched once into the web cache under a name made from the address, then handed to `use` on
// the main thread as a file path. `ext` is the player's own extension, never the address's.
void FetchMedia(const std::string& url, const char* ext, std::function<void(const std::string&)> use) {
    // A 32-bit running hash of the address. Unsigned arithmetic wraps, so the same address gives
    // the same file name on each run and the cached copy is found again.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : url) {
        h ^= c;
        h *= 16777619u;
    }
    const std::string file = PathUtils::persiPath() + "/WebCache/MediaCache/" + std::to_string(h) + ext;
    std::error_code ec;
    // With a cached file, `use` runs before this function returns; otherwise it runs later from
    // the request's callback. The error_code form makes a failed check count as "not there"
    // instead of throwing.
    if (std::filesystem::is_regular_file(file, ec)) {
        use(file);
        return;
    }
    WebRequest::Get(url, [url, file, use = std::move(use)](const WebResult& r) {
        // An empty body counts as a failure, so no empty file is cached and taken for the media
        // next time.
        if (!r.ok || r.body.empty()) {
            DebugLog::LogError("UIBattleView: cannot fetch " + url + ": " + r.error);
            return;
        }
        PathUtils::EnsureFolder(std::filesystem::path(file).parent_path().string());
        if (!PathUtils::WriteFileAtomic(file, r.body)) {
            DebugLog::LogError("UIBattleView: cannot write " + file);
            return;
        }
        use(file);
    });
}

// Chooses among three fixed extensions by the last four characters: an address ending in ".mp3"
// gives ".mp3", and one with neither listed ending gives ".ogg".
std::string SoundExtension(const std::string& url) {
    for (const char* ext : {".wav", ".mp3"})
        if (url.size() > 4 && url.compare(url.size() - 4, 4, ext) == 0) return ext;
    return ".ogg";
}

std::mt19937& Rng() {
    // Seeded once, on first use, and shared by later calls.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

}  // namespace

UIBattleView::~UIBattleView() {
    // The pending banner is marked invalid here as well as in close, because the view may be
    // destroyed while it still waits.
    if (bannerTimer_) bannerTimer_->Valid = false;
}

// Looks up the nodes once, hides the three templates and wires the buttons. The templates stay in
// the tree as the source of later clones.
void UIBattleView::initUI() {
    BaseEuiView::initUI();
    btn_back = Need("btn_back");
    trs_time = Need("trs_time");
    txt_time = Need("txt_time");
    sli_Slider_time = Need("sli_Slider_time");
    sli_Slider_time1 = Need("sli_Slider_time1");
    trs_rival_list = Need("trs_rival_list");
    trs_rival_item = Need("trs_rival_item");
    trs_topic = Need("trs_topic");
    img_topic_img = Need("img_topic_img");
    raw_topic_content = Need("raw_topic_content");
    img_topic_content = Need("img_topic_content");
    raw_topic_video = Need("raw_topic_video");
    scr_music = Need("scr_music");
    trs_music_Viewport = Need("trs_music_Viewport");
    trs_music_Content = Need("trs_music_Content");
    txt_topic_text_midd = Need("txt_topic_text_midd");
    txt_topic_text_up = Need("txt_topic_text_up");
    img_topic_image_midd = Need("img_topic_image_midd");
    trs_nextquestion = Need("trs_nextquestion");
    txt_question_count = Need("txt_question_count");
    txt_question_type = Need("txt_question_type");
    trs_Barrage_panle = Need("trs_Barrage_panle");
    trs_barage = Need("trs_barage");
    trs_area_list = Need("trs_area_list");
    trs_area_item = Need("trs_area_item");
    trs_prop = Need("trs_prop");
    trs_prop_panle = Need("trs_prop_panle");
    btn_prop1 = Need("btn_prop1");
    txt_prop1 = Need("txt_prop1");
    btn_prop2 = Need("btn_prop2");
    txt_prop2 = Need("txt_prop2");
    btn_prop3 = Need("btn_prop3");
    txt_prop3 = Need("txt_prop3");

    self_ = std::make_shared<UIBattleView*>(this);
    if (trs_Barrage_panle)
        trs_Barrage_panle->Walk([this](Node* n) {
            // Gathered before ShowBarrage adds copies under this panel, so no copied row is among
            // the points. ShowBarrage takes a banner's height from one of them at random.
            points.push_back(n);
            return true;
        });
    if (trs_rival_item) trs_rival_item->SetActive(false);
    if (trs_area_item) trs_area_item->SetActive(false);
    if (trs_barage) trs_barage->SetActive(false);

    OnClick(btn_back, Weak([](UIBattleView& v) { v.OnBackClick(); }));
    // The prop ids are fixed per button.
    const struct {
        Node* button;
        std::int32_t propId;
    } props[] = {{btn_prop1, 2}, {btn_prop2, 1}, {btn_prop3, 3}};
    for (const auto& p : props) {
        if (!p.button) continue;
        // The button is wired even when its prop has no table row; only the picture depends on the
        // row. UpdatePropCounts repeats this button-to-prop mapping, so the two must change
        // together.
        OnClick(p.button, Weak([id = p.propId](UIBattleView& v) { v.OnPropClick(id); }));
        if (const PropConfigItem* row = PropConfig::configDic.Find(p.propId))
            LoadUtils::SetImage(row->icon, p.button->Get<Image>(), "Texture/prop/");
    }
}

UIbattleModel* UIBattleView::Model() const {
    // The cast is unchecked: this view must be paired with a controller whose model is a
    // UIbattleModel. Callers handle null, which means no controller is set.
    return controller ? static_cast<UIbattleModel*>(controller->getModel()) : nullptr;
}

// The parameters are the player list, the question id, the room (an id or a level) and the
// question's mark. The player's state decides how the third is read.
void UIBattleView::open(const ViewParams& args) {
    BaseEuiView::open(args);
    UIbattleModel* m = Model();
    if (!m) return;
    const ViewParams& params = CallerParams(args);
    Player& self = LocalPlayer();
    ViewManager::Ins().close(ViewDef::TopInfo);
    // Three entries are needed because index 2 is read. A friends' match takes a room id as text
    // or number, and 42 becomes "42"; a random match takes a numeric room level.
    if (params.size() >= 3) {
        if (self.currentState == PlayerState::friendsMatch) {
            self.currentState = PlayerState::friendsBattle;
            if (const auto* s = ViewParam<std::string>(params, 2))
                m->roomid = *s;
            else if (const auto* i = ViewParam<int>(params, 2))
                m->roomid = std::to_string(*i);
        } else if (self.currentState == PlayerState::randommatch) {
            self.currentState = PlayerState::mathBattle;
            if (const auto* i = ViewParam<int>(params, 2)) m->roomLevel = *i;
        }
    }
    // A battle always counts its questions from 1, however the last one ended.
    m->topicCount = 0;
    // A wait left from an earlier battle would otherwise fire into this one and ask for a question
    // or end the battle.
    TimerManager::Ins().KillTimer(TimerID::Detectingmissedquestions);
    const auto* players = ViewParam<std::vector<Player>>(params, 0);
    if (!players) DebugLog::LogError("UIBattleView: opened without its player list");
    // The list must be filled before BuildScoreList, which makes its rows from the model's
    // players. A missing list gives an empty battle rather than a stop.
    m->InitPlayerList(players ? *players : std::vector<Player>{});
    BuildScoreList();
    UpdatePropCounts();
    const int* id = ViewParam<int>(params, 1);
    const int* mark = ViewParam<int>(params, 3);
    // A missing question id becomes 0 and goes through SetTopic's normal lookup, including its
    // handling of an id without a row.
    SetTopic(id ? *id : 0, mark ? *mark : 0);
    AudioController::Ins().BGMPause();
}

void UIBattleView::close(const ViewParams& args) {
    BaseEuiView::close(args);
    // Media and timers are stopped by hand because they run apart from the view's visibility. The
    // missed-question timer is not among them; EndBattle and the next open end that one.
    StopMedia();
    TimerManager& tm = TimerManager::Ins();
    tm.KillTimer(TimerID::MusicEff);
    tm.KillTimer(TimerID::TopicCountdown);
    // A banner still pending must not bring answers and a count-down to a closed screen.
    if (bannerTimer_) bannerTimer_->Valid = false;
    bannerTimer_.reset();
    AudioController::Ins().PauseEffect();
}

void UIBattleView::StopMedia() {
    if (AudioSource* a = scr_music ? scr_music->Get<AudioSource>() : nullptr) a->Stop();
    if (VideoSurface* v = raw_topic_video ? raw_topic_video->Get<VideoSurface>() : nullptr) v->Stop();
    if (GifPlayer* g = raw_topic_content ? raw_topic_content->Get<GifPlayer>() : nullptr) g->Stop();
}

void UIBattleView::HideContent() {
    for (Node* n : {txt_topic_text_up, txt_topic_text_midd, scr_music, img_topic_content, raw_topic_video})
        Show(n, false);
    for (auto& a : answerItems) a->entity->SetActive(false);
    if (raw_topic_content) {
        raw_topic_content->SetActive(true);
        raw_topic_content->localPosition = kGifHidden;
    }
}

// First half of a question change: clears the screen, resets the per-question flags, loads the
// question into the model and shows the banner. The buttons and countdown wait for ShowAnswers.
void UIBattleView::SetTopic(std::int32_t id, std::int32_t mark) {
    UIbattleModel* m = Model();
    if (!m) return;
    HideContent();
    // Runs before the banner text is built, since that text reads topicCount.
    m->AddTopic(id, mark);
    StopMedia();
    AudioController::Ins().PauseEffect();
    TimerManager& tm = TimerManager::Ins();
    tm.KillTimer(TimerID::MusicEff);
    tm.KillTimer(TimerID::TopicCountdown);
    // A banner still waiting for the previous question would otherwise call ShowAnswers with the
    // old id.
    if (bannerTimer_) bannerTimer_->Valid = false;
    isplay = false;
    answered = false;

    if (const QuestionConfigItem* row = QuestionConfig::Get(id)) {
        m->config = *row;
    } else {
        // No row: nothing on screen can be the right answer.
        m->config = QuestionConfigItem{};
        m->config.id = id;
        // -1 matches none of the button indexes 0 to 3, and OnPropClick reads a negative answer as
        // "nothing to answer", so a sure-answer prop is not spent.
        m->config.answer = -1;
    }
    std::string banner = StrUtils::GetStr(kQuestionText);
    if (const std::size_t at = banner.find("{0}"); at != std::string::npos)
        banner.replace(at, 3, std::to_string(m->topicCount));
    SetText(txt_question_count, banner);
    // The type names follow text id 80, so type 2 reads text 82. Type 0 or below leaves the label
    // empty.
    SetText(txt_question_type, m->config.type > 0 ? StrUtils::GetStr(80 + m->config.type) : std::string());
    if (trs_nextquestion) {
        trs_nextquestion->SetActive(true);
        // The banner drops to 145 while the answer area shrinks to nothing. ShowAnswers reverses
        // both moves, returning the banner to 225 and the area to full scale.
        Tween::MoveTo(trs_nextquestion, Vec2{0, 145}, 0.3f);
    }
    if (trs_area_list) Tween::ScaleTo(trs_area_list, Vec2{0, 0}, 0.3f);
    bannerTimer_ = tm.SetOnceTimer(1000, Weak([id](UIBattleView& v) {
                                       v.bannerTimer_.reset();
                                       v.ShowAnswers(id);
                                   }));
}

// Second half of a question change, run when the banner's second is over. It sets up the
// countdown, the media and the four buttons, then restores the answered look if a prop has already
// answered.
void UIBattleView::ShowAnswers(std::int32_t id) {
    UIbattleModel* m = Model();
    if (!m) return;
    // Once back in its place the banner leaves the question text in view.
    if (trs_nextquestion)
        Tween::MoveTo(trs_nextquestion, Vec2{0, 225}, 0.3f, Weak([](UIBattleView& v) {
                          if (v.trs_nextquestion) v.trs_nextquestion->SetActive(false);
                      }));
    if (trs_area_list) {
        Tween::ScaleTo(trs_area_list, Vec2{1, 1}, 0.3f);
        trs_area_list->SetActive(true);
    }
    // Comes before the row lookup, so the prop buttons are set even for a question that has no
    // row.
    SetPropButtons(true);
    const QuestionConfigItem* row = QuestionConfig::configDic.Find(id);
    if (!row) {
        DebugLog::Log("SetTopic error QuestionConfig id not find:" + std::to_string(id));
        return;
    }
    const QuestionConfigItem& q = *row;
    SetText(txt_time, std::to_string(q.limited));
    // Kept as a float in seconds because CountdownTick subtracts a tenth on each 100 ms tick; the
    // timer's period and that step belong together.
    topicTime = static_cast<float>(q.limited);
    SetSlider(sli_Slider_time, 1);
    SetSlider(sli_Slider_time1, 1);
    TimerManager::Ins().SetTimer(TimerID::TopicCountdown, 100,
                                 Weak([](UIBattleView& v) { v.CountdownTick(); }));
    UpdateContent();

    if (trs_area_item) trs_area_item->SetActive(false);
    for (auto& a : answerItems) a->entity->SetActive(false);
    const std::int32_t options[] = {q.option1, q.option2, q.option3, q.option4};
    for (int i = 0; i < 4; ++i) {
        // Buttons from earlier questions are found by index and reused, so clones are made only
        // for indexes that have none yet.
        AnswerItem* item = AnswerAt(i);
        if (!item && trs_area_item && trs_area_list) {
            std::unique_ptr<Node> copy = trs_area_item->Clone();
            copy->localScale = Vec2{1, 1};
            // Four buttons centred on the area's origin: index 0 sits at 225, then 75, -75 and
            // -225.
            copy->localPosition = Vec2{0, kAnswerSpacing * 1.5f - kAnswerSpacing * static_cast<float>(i)};
            // Buttons go before the hidden template, so a lookup by name meets a live one first.
            Node* e = trs_area_list->InsertChild(answerItems.size(), std::move(copy));
            answerItems.push_back(std::make_unique<AnswerItem>(e));
            item = answerItems.back().get();
        }
        if (!item) continue;
        // The loop index is stored in the button and later compared with the question's answer, so
        // answers are numbered from 0 in option order.
        item->UpdateItem(i, StrUtils::GetStr(options[i]), [this](AnswerItem& a) { OnAnswer(a); });
    }
    // Answered during the banner (a sure-answer prop): show it as answered.
    if (answered) {
        // UpdateItem has just enabled and reset the buttons, so the answered state has to be
        // applied after the loop.
        for (auto& a : answerItems) a->SetEnable(false);
        if (AnswerItem* right = AnswerAt(q.answer)) right->ChangeState(AnswerState::correct);
        SetInteractable(btn_prop1, false);
    }
}

// Prefers a visible button but falls back to a hidden one, and gives null when the index was never
// made. The fallback matters during later banners: a sure-answer prop can then answer through the
// previous question's hidden button.
AnswerItem* UIBattleView::AnswerAt(int index) {
    for (auto& a : answerItems)
        if (a->index == index && a->entity->activeSelf()) return a.get();
    for (auto& a : answerItems)
        if (a->index == index) return a.get();
    return nullptr;
}

void UIBattleView::SetPropButtons(bool enabled) {
    // The sure-answer button also depends on answered, so enabling the props cannot bring it back
    // for a question that is already done.
    SetInteractable(btn_prop1, enabled && !answered);
    SetInteractable(btn_prop2, enabled);
    SetInteractable(btn_prop3, enabled);
}

void UIBattleView::CountdownTick() {
    // The timer keeps running after time is up; from then on its ticks end here. Reaching zero
    // neither sends an answer nor locks the buttons.
    if (topicTime <= 0) return;
    UIbattleModel* m = Model();
    if (!m) return;
    topicTime -= 0.1f;
    // Truncation shows whole seconds left: a 10-second question shows 9 after its first tick.
    const int shown = static_cast<int>(topicTime);
    SetText(txt_time, std::to_string(shown));
    const float fill = m->config.limited > 0 ? topicTime / static_cast<float>(m->config.limited) : 0;
    SetSlider(sli_Slider_time, fill);
    SetSlider(sli_Slider_time1, fill);
    // The display stays at 2 for about ten ticks, so isplay limits the warning sound to the first
    // of them. SetTopic clears the flag for the next question.
    if (!isplay && shown == 2) {
        AudioController::Ins().PlayEffect("questiondowntime");
        isplay = true;
    }
}

// Lets late work check that its question is still current. The model's config carries the
// requested id even when the table had no row, so the comparison holds there too.
bool UIBattleView::ShowsQuestion(std::int32_t id) {
    UIbattleModel* m = Model();
    return m && m->config.id == id;
}

// Shows the current question by its showtype. Pure text uses the upper text node; the other types
// put the text in the middle node and add their own picture, video, animation or sound.
void UIBattleView::UpdateContent() {
    UIbattleModel* m = Model();
    if (!m) return;
    const QuestionConfigItem& q = m->config;
    const auto s = static_cast<BattleType>(q.showtype);
    const bool isText = s == BattleType::text;
    if (img_topic_image_midd) Tween::MoveTo(img_topic_image_midd, Vec2{0, isText ? -225.0f : -135.0f}, 0.5f);
    Show(txt_topic_text_midd, !isText);
    Show(txt_topic_text_up, isText);
    Show(scr_music, s == BattleType::sound);
    const std::string question = StrUtils::GetStr(q.textid);
    SetText(txt_topic_text_midd, question);
    switch (s) {
        case BattleType::text:
            SetText(txt_topic_text_up, question);
            break;
        case BattleType::image:
            if (Image* img = img_topic_content ? img_topic_content->Get<Image>() : nullptr) {
                // A picture that cannot be loaded must not leave the last question's in place.
                img->sprite.clear();
                LoadUtils::SetImage(q.assetName, img, "Texture/Topic/");
            }
            Show(img_topic_content, true);
            break;
        case BattleType::video: {
            VideoSurface* v = raw_topic_video ? raw_topic_video->Get<VideoSurface>() : nullptr;
            if (v && IsWebAddress(q.assetName)) {
                // The download may end after the question has changed, so the callback is tied to
                // this question's id. The surface is shown only once the file is ready.
                FetchMedia(q.assetName, ".mp4", OnSameQuestion(q.id, [](UIBattleView& me, const std::string& file) {
                               if (VideoSurface* sv = me.raw_topic_video->Get<VideoSurface>()) {
                                   sv->clip = file;
                                   sv->Play();
                                   Show(me.raw_topic_video, true);
                               }
                           }));
                break;
            }
            if (!v || !SafeMediaName(q.assetName, "video")) break;
            const std::string clip = "Video/" + Stem(q.assetName);
            // Checked before playing, so a missing clip is logged and the surface stays hidden.
            if (!Resources::Resolve(clip, ResourceKind::Video)) {
                DebugLog::LogError("UIBattleView: video clip missing: " + clip);
                break;
            }
            v->clip = clip;
            v->Play();
            Show(raw_topic_video, true);
            break;
        }
        case BattleType::gif:
            // Brings the node back from the off-screen spot where HideContent parked it.
            if (raw_topic_content) raw_topic_content->localPosition = Vec2{0, 0};
            if (GifPlayer* g = raw_topic_content ? raw_topic_content->Get<GifPlayer>() : nullptr) {
                if (IsWebAddress(q.assetName))
                    FetchMedia(q.assetName, ".gif", OnSameQuestion(q.id, [](UIBattleView& me, const std::string& file) {
                                   if (GifPlayer* sg = me.raw_topic_content->Get<GifPlayer>()) sg->Play(file);
                               }));
                else if (SafeMediaName(q.assetName, "animated picture"))
                    g->Play("Gif/" + q.assetName);
            }
            break;
        case BattleType::sound:
            if (AudioSource* a = scr_music ? scr_music->Get<AudioSource>() : nullptr) {
                if (IsWebAddress(q.assetName)) {
                    // FetchMedia reads the extension while building the file name, before it
                    // returns, so the temporary string behind c_str() lives long enough.
                    FetchMedia(q.assetName, SoundExtension(q.assetName).c_str(),
                               OnSameQuestion(q.id, [](UIBattleView& me, const std::string& file) {
                                   if (AudioSource* sa = me.scr_music->Get<AudioSource>()) {
                                       sa->SetClip(file);
                                       sa->Play();
                                   }
                               }));
                } else if (SafeMediaName(q.assetName, "sound")) {
                    a->SetClip("Audio/question/" + Stem(q.assetName));
                    a->Play();
                }
            }
            SetMusicScroll(0);
            TimerManager::Ins().KillTimer(TimerID::MusicEff);
            // Moves the strip under the sound until SetTopic or close ends the timer.
            TimerManager::Ins().SetTimer(TimerID::MusicEff, 100,
                                         Weak([](UIBattleView& v) { v.MusicTick(); }));
            break;
    }
}

void UIBattleView::MusicTick() {
    // Steps of 0.001 every 100 ms take about 100 seconds from one end to the other. The value may
    // pass 1 slightly before it returns to 0; SetMusicScroll clamps it.
    if (musicScroll <= 1)
        SetMusicScroll(musicScroll + 0.001f);
    else
        SetMusicScroll(0);
}

void UIBattleView::SetMusicScroll(float h) {
    musicScroll = h;
    if (!trs_music_Content || !scr_music) return;
    // 0 shows the strip's left end, 1 its right end.
    const float travel = std::max(0.0f, trs_music_Content->size.x - scr_music->size.x);
    // With content 900 wide in a 500-wide view, travel is 400, so h of 0, 0.5 and 1 gives x of
    // 200, 0 and -200. Content narrower than the view has no travel and stays at 0.
    trs_music_Content->localPosition.x = travel / 2 - travel * std::clamp(h, 0.0f, 1.0f);
}

// Settles the question for the local player, from a tap or from a sure-answer prop. The answered
// flag is set first, so a second call for the same question returns before it can send anything.
void UIBattleView::OnAnswer(AnswerItem& item) {
    UIbattleModel* m = Model();
    if (!m || answered) return;
    answered = true;
    const bool right = item.index == m->config.answer;
    if (right) {
        AudioController::Ins().PlayEffect("victory");
        item.ChangeState(AnswerState::correct);
    } else {
        Engine::Ins().Vibrate();
        item.ChangeState(AnswerState::error);
    }
    for (auto& a : answerItems) a->SetEnable(false);
    ConnectManager::Ins().Send(PkServerConst::finisheQuestion, {LocalPlayer().uid, m->config.id, right});
    SetInteractable(btn_prop1, false);
}

// Checks run from repeated use to stock to whether the question can still take a sure answer.
// Nothing is marked, sent or spent until they have passed.
void UIBattleView::OnPropClick(std::int32_t propId) {
    UIbattleModel* m = Model();
    if (!m) return;
    KochavaDemo::SendEvent(KochavaConst::UserProp, KochavaConst::Propid, static_cast<float>(propId));
    BattlePlayer* me = m->LocalPlayer();
    if (!me) return;
    auto floating = [](int textId) {
        EventMgrHelper::Ins().PushEvent(EventDef::floating, -1, -1, StrUtils::GetStr(textId));
    };
    // Presence in the list is what counts, not the stored value, so a prop id already listed there
    // is refused.
    if (me->userPropList.count(propId)) {
        floating(67);
        return;
    }
    Player& self = LocalPlayer();
    if (self.GetPropCount(propId) <= 0) {
        floating(66);
        return;
    }
    const PropConfigItem* prop = PropConfig::Get(propId);
    const bool sure = prop && prop->type == 3;
    // A question already answered (or none on screen) cannot be answered again: the prop is
    // kept for later.
    if (sure && (answered || m->config.answer < 0)) return;
    // Marked before any reply arrives, so a quick second tap on the same prop is refused.
    me->userPropList[propId] = 1;
    ConnectManager::Ins().Send(PkServerConst::fireProp, {self.uid, propId});
    // The prop's message has already gone out, so it precedes the answer message sent by either
    // branch below.
    if (sure) {
        if (AnswerItem* item = AnswerAt(m->config.answer)) {
            OnAnswer(*item);
        } else {
            // No buttons yet (the first banner): answer without one.
            answered = true;
            ConnectManager::Ins().Send(PkServerConst::finisheQuestion, {self.uid, m->config.id, true});
            AudioController::Ins().PlayEffect("victory");
            SetInteractable(btn_prop1, false);
        }
    }
    // The counts are refreshed from the callback rather than here, so the labels follow the
    // completed use.
    self.UseProps(propId, Weak([](UIBattleView& v) { v.UpdatePropCounts(); }));
    ClickSound();
}

void UIBattleView::UpdatePropCounts() {
    const Player& self = LocalPlayer();
    SetText(txt_prop1, std::to_string(self.GetPropCount(2)));
    SetText(txt_prop2, std::to_string(self.GetPropCount(1)));
    SetText(txt_prop3, std::to_string(self.GetPropCount(3)));
}

void UIBattleView::OnAnswerResult(bool right, std::int32_t playerId, std::int32_t questionId,
                                  std::int32_t rank) {
    UIbattleModel* m = Model();
    // The rows are re-sorted only when the model reports that it took the result.
    if (m && m->AnswerResult(right, playerId, questionId, rank)) SortItem();
}

void UIBattleView::BuildScoreList() {
    UIbattleModel* m = Model();
    if (!m) return;
    // Hiding the rows first leaves those beyond the new player count out of sight when this battle
    // has fewer players than the last.
    for (auto& row : scoreItems) row->Hide();
    if (trs_rival_item) trs_rival_item->SetActive(false);
    for (std::size_t i = 0; i < m->playerlist.size(); ++i) {
        if (i >= scoreItems.size()) {
            if (!trs_rival_item || !trs_rival_list) break;
            std::unique_ptr<Node> copy = trs_rival_item->Clone();
            copy->localScale = Vec2{1, 1};
            Node* e = trs_rival_list->AddChild(std::move(copy));
            scoreItems.push_back(std::make_unique<ScoreItem>(e, trs_rival_list));
        }
        scoreItems[i]->UpdateItem(m->playerlist[i]);
        // Moving the rows to the end in list order also fixes their order on screen, since
        // LayoutScoreRows places them by child order.
        scoreItems[i]->SetIndex();
    }
    LayoutScoreRows();
}

void UIBattleView::SortItem() {
    UIbattleModel* m = Model();
    if (!m) return;
    // The record pointers are used only within this call. Rows find their player by id each time,
    // because the model's records move when it sorts.
    std::vector<std::pair<ScoreItem*, BattlePlayer*>> rows;
    for (auto& row : scoreItems)
        if (row->isShow)
            if (BattlePlayer* bp = m->FindPlayer(row->playerId)) rows.emplace_back(row.get(), bp);
    // Orders by the index the model gives each player; the stable sort keeps rows with equal
    // indexes in their previous order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second->index < b.second->index; });
    for (auto& [row, bp] : rows) row->UpdateData(*bp);
    for (auto& [row, bp] : rows) row->SetIndex();
    LayoutScoreRows();
}

void UIBattleView::LayoutScoreRows() {
    if (!trs_rival_list) return;
    std::vector<Node*> shown;
    for (std::size_t i = 0; i < trs_rival_list->ChildCount(); ++i) {
        Node* c = trs_rival_list->Child(i);
        if (c != trs_rival_item && c->activeSelf()) shown.push_back(c);
    }
    if (shown.empty()) return;
    const float n = static_cast<float>(shown.size());
    // Eight rows share 1064 at 133 apart and run from -465.5 to 465.5. Four would get 266, so the
    // cap gives 260 and they stand at -390, -130, 130 and 390.
    const float spacing = std::min(kScoreRowMaxSpacing, kScoreRowArea / n);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->localPosition = Vec2{(static_cast<float>(i) - (n - 1) / 2) * spacing, 0};
}

// Handles a reported prop use: records it on the player and flies a banner. An id that is not in
// this battle is ignored.
void UIBattleView::OnUseProp(std::int32_t playerId, std::int32_t propId) {
    UIbattleModel* m = Model();
    if (!m) return;
    BattlePlayer* bp = m->FindPlayer(playerId);
    if (!bp) return;
    bp->AddProp(propId);
    ShowBarrage(bp->player, propId);
}

void UIBattleView::ShowBarrage(const Player& player, std::int32_t propId) {
    // Counts the banners still in use, including those waiting off-screen, since isShow stays true
    // for them.
    count = 0;
    BarrageItem* row = nullptr;
    for (auto& b : barrageItems) {
        if (b->isShow)
            ++count;
        else
            row = b.get();  // the last hidden one wins
    }
    if (!row) {
        if (!trs_barage || !trs_Barrage_panle) return;
        std::unique_ptr<Node> copy = trs_barage->Clone();
        copy->localScale = Vec2{1, 1};
        Node* e = trs_Barrage_panle->AddChild(std::move(copy));
        barrageItems.push_back(std::make_unique<BarrageItem>(e, trs_Barrage_panle));
        row = barrageItems.back().get();
    }
    float y = 0;
    if (!points.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
        // Only the height comes from the chosen point; with no points the banner flies at 0.
        y = CanvasPosition(points[pick(Rng())]).y;
    }
    // Each banner in use pushes the start 280 further left: the first begins at -163, and with two
    // already running the next begins at -723.
    row->UpdateItem(player, propId, Vec2{-163.0f - 280.0f * static_cast<float>(count), y});
}

void UIBattleView::OnQuestionEnd() {
    UIbattleModel* m = Model();
    if (!m) return;
    for (auto& a : answerItems) a->SetEnable(false);
    // With no valid answer the lookup gives null, and the buttons are locked without one being
    // marked right.
    if (AnswerItem* right = AnswerAt(m->config.answer)) right->ChangeState(AnswerState::correct);
    TimerManager::Ins().SetTimer(TimerID::Detectingmissedquestions, 4000,
                                 Weak([](UIBattleView& v) { v.MissedQuestionTick(); }));
}

void UIBattleView::MissedQuestionTick() {
    UIbattleModel* m = Model();
    TimerManager& tm = TimerManager::Ins();
    // Ending the timer on its first tick makes the 4000 ms wait happen once per OnQuestionEnd. It
    // is done before the model check, so it stops even without a model.
    tm.KillTimer(TimerID::Detectingmissedquestions);
    if (!m) return;
    // At the tenth question the battle is ended by an event; at the ninth, the question after the
    // current mark is requested instead.
    if (m->topicCount > 9) {
        EventMgrHelper::Ins().PushEvent(EventDef::PKEnd);
        return;
    }
    ConnectManager::Ins().Send(PkServerConst::getQuestionByIndex, {LocalPlayer().uid, m->markID + 1});
}

void UIBattleView::EndBattle() {
    TimerManager::Ins().KillTimer(TimerID::Detectingmissedquestions);
    if (UIbattleModel* m = Model()) m->topicCount = 0;
}

void UIBattleView::OnBackClick() {
    TextTips tips;
    tips.text = StrUtils::GetStr(64);
    // Leaving waits for the prompt's confirmation. The weak wrapper covers a view that is gone by
    // the time the player answers.
    tips.entAction = Weak([](UIBattleView& v) { v.Leave(); });
    ViewManager::Ins().open(ViewDef::CommonPrompt, {TipsType::Text, tips});
}

void UIBattleView::Leave() {
    Player& self = LocalPlayer();
    // The state must return to idle, because a tap on a ranked room does nothing in another state.
    self.currentState = PlayerState::idle;
    ClickSound();
    ConnectManager::Ins().Send(PkServerConst::exitRoom, {self.uid});
    ViewManager& vm = ViewManager::Ins();
    // Closing the view stops its media, countdown and pending banner; EndBattle below then ends
    // the missed-question wait, which close leaves running.
    vm.close(ViewDef::Battle);
    vm.open(ViewDef::Main);
    vm.open(ViewDef::TopInfo, {TopType::up});
    EndBattle();
    // Back in the menus: their music plays again.
    AudioController::Ins().BGMReplay();
}
