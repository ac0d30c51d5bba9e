// The pop-up compliment (see perfect_text.h).
#include "game/feedback/perfect_text.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

// Either part may be missing, so Play checks each handle before using it.
void PerfectText::OnCreate() {
  animator = GetComponent<engine::Animator>();
  text = GetComponent<engine::Text>();
}

void PerfectText::PlayGoodAnimation() { Play("GOOD!", goodInnterText, goodOutlineText); }
// Has no colours of its own: it borrows the pair of "PERFECT!", so changing those two fields
// recolours both.
void PerfectText::PlayGreatAnimation() { Play("GREAT!", perfectInnterText, perfectOutlineText); }
void PerfectText::PlayPerfectAnimation() { Play("PERFECT!", perfectInnterText, perfectOutlineText); }

// Switches off the whole object, not just the animator; the next Play switches it on again.
void PerfectText::HideText() { gameObject().SetActive(false); }

// The shared path of all three compliments. Words and colours are set before the animation is
// rewound, so the pop-in starts with the new text.
void PerfectText::Play(const char* words, const engine::Color& body, const engine::Color& outline) {
  // Shown first: a text that has never been up takes its parts only then.
  gameObject().SetActive(true);
  if (engine::Text* t = text.Get()) {
    t->SetText(words);
    t->color = body;
    t->outlineColor = outline;
  }
  if (engine::Animator* a = animator.Get()) {
    a->SetEnabled(true);
    // Time 0 rewinds the current state, so a compliment that arrives while another is still up
    // pops in afresh.
    a->Play(a->GetCurrentAnimatorStateInfo(0).fullPathHash, 0, 0.0f);
  }
}

namespace {
// The animator and text handles are left out, as OnCreate fills them.
const engine::Registration<PerfectText> kPerfectText("PerfectText", [](auto& t) {
  t.Field("perfectInnterText", &PerfectText::perfectInnterText);
  t.Field("perfectOutlineText", &PerfectText::perfectOutlineText);
  t.Field("goodInnterText", &PerfectText::goodInnterText);
  t.Field("goodOutlineText", &PerfectText::goodOutlineText);
  t.Operation("PlayGoodAnimation", &PerfectText::PlayGoodAnimation);
  t.Operation("PlayGreatAnimation", &PerfectText::PlayGreatAnimation);
  t.Operation("PlayPerfectAnimation", &PerfectText::PlayPerfectAnimation);
  t.Operation("HideText", &PerfectText::HideText);
});
}  // namespace

}  // namespace game
