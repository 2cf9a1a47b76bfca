// ActorEdit: editing copies of actors.
//
// The play copy of an actor (Actor::CreateClone) goes into play; an editing
// copy stays out of it, as the loaded actors do, so it shows the authoring
// aids and the editor's event filters apply to it.
#include "actors/ActorEdit.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "sprite/KrImage.h"

ActorEdit* ActorEdit::CreateEditingCopy(Actor* source) {
  if (!source || !source->GetParent()) return 0;
  const int sourceWidth = source->GetWidth(), sourceHeight = source->GetHeight();
  ActorEdit* copy = new ActorEdit(source->GetName(), source->GetParent(), source->IsView(),
                                  source->GetKind(), sourceWidth, sourceHeight);
  copy->SetAction(source->GetAction());
  if (Text* text = source->text) {
    copy->SetText(copy->CreateText(text->GetString(-1), 0, 0, 3, 255, 255, 255, text->FontName(),
                                   text->FirstChar(), text->CharCount(), text->TakesInput(),
                                   text->HasBorder(), text->HasBackground(), text->Option4(),
                                   text->Colour1(), text->Colour2(), text->BackgroundColour()));
  }
  copy->textDigits = source->textDigits;
  if (source->currentAnimation.length > 0) copy->SetAnimation(source->currentAnimation, false);

  const double x = source->GetImageX(), y = source->GetImageY();
  copy->SetPosition(x, y, false);
  copy->SetPathOrigin(int(x), int(y));
  copy->xPath = source->xPath;
  copy->yPath = source->yPath;
  copy->randomPath = source->randomPath;
  const int kind = source->GetKind();
  if (kind == kActorRegionRect || kind == kActorFilledRect) copy->SetImageSize(sourceWidth, sourceHeight);

  copy->depth = source->depth;
  copy->GetImage()->SetDepth(source->depth);
  copy->transparency = source->transparency;
  copy->SetTransparency(source->transparency);
  copy->color = source->color;
  copy->SetColor(int(source->color >> 16 & 0xFF), int(source->color >> 8 & 0xFF), int(source->color & 0xFF));
  Tile::CopyLayer(source, copy);
  copy->SetSpriteInfinite(source->GetSpriteInfinite());

  copy->createAtStart = source->createAtStart;
  copy->expectedSenders = source->expectedSenders;
  copy->designFlag = source->designFlag;
  copy->cursor = source->cursor;
  copy->editingCopy = 1;
  return copy;
}
