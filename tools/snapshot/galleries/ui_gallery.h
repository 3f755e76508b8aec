#pragma once
// A picture of every UI widget and the touch overlay, for looking at them: registered as the
// scene "demo/ui" (the snapshot tool draws it).
#include "engine/ui/control.h"

class UiGallery : public Control {
public:
    static constexpr const char* SCENE = "demo/ui";
    static void register_scene();
    UiGallery();

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void _build();
    void _draw_samples(Control* c);
    int _frames = 0;
};
