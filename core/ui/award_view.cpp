/*
 * Builds a small private scene of light, camera and model inside a sub-viewport, and draws the
 * resulting texture over the control's own rectangle. A still view is rendered once, so the
 * model's pose has to be set in the constructor. A spinning view renders continually while
 * _process turns the model.
 */
#include "core/ui/award_view.h"

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/environment.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/viewport_texture.h"
#include "engine/render/world_environment.h"

#include <algorithm>
#include <cmath>

AwardView::AwardView(std::unique_ptr<Node3D> model, double side, bool spin, double height, double center_y)
    : Control("AwardView"), _spin(spin) {
    // NaN compares false with everything, so `side < 1` alone would let it through to the integer
    // conversion below.
    if (!std::isfinite(side) || side < 1) side = 1;
    if (!std::isfinite(height) || height <= 0) height = 1.9;
    if (!std::isfinite(center_y)) center_y = 0.2;
    set_custom_minimum_size(Vec2(side));
    set_size(Vec2(side));
    set_mouse_filter(MOUSE_FILTER_IGNORE);

    _viewport = create_child<SubViewport>("Bild");
    // Rounding up keeps the picture from having fewer pixels than the control: a side of 120.4
    // gives 121.
    int px = std::clamp(int(std::ceil(side)), 1, SubViewport::MAX_SIZE);
    _viewport->set_size(glm::ivec2(px, px));
    _viewport->set_use_own_world_3d(true);
    _viewport->set_transparent_background(true);
    _viewport->set_msaa(SubViewport::Msaa::MSAA_4X);
    _viewport->set_update_mode(spin ? SubViewport::UpdateMode::ALWAYS : SubViewport::UpdateMode::ONCE);

    // A sky that only lights and reflects; the background stays transparent.
    auto env = Environment::create();
    env->background_mode = Environment::Background::CLEAR_COLOR;
    env->sky.sky_top_color = Color(0.85f, 0.9f, 1.0f);
    env->sky.sky_horizon_color = Color(0.45f, 0.42f, 0.4f);
    env->sky.ground_horizon_color = Color(0.3f, 0.26f, 0.22f);
    env->sky.ground_bottom_color = Color(0.08f, 0.07f, 0.07f);
    env->ambient_light_source = Environment::AmbientSource::SKY;
    env->tonemap_mode = Environment::Tonemap::FILMIC;
    _viewport->create_child<WorldEnvironment>("Umgebung")->set_environment(env);

    auto* sun = _viewport->create_child<DirectionalLight3D>("Licht");
    sun->light_energy = 2.0;
    sun->set_rotation(Vec3(-0.7, 0.5, 0.0));

    _camera = _viewport->create_child<Camera3D>("Kamera");
    // The camera sees half of `height` above and below `center_y`: the medal values 2.0 and 0.28
    // show y from -0.72 to 1.28.
    _camera->set_orthogonal(height, 0.05, 50.0);
    _camera->set_position(Vec3(0.0, center_y, 4.0));
    _camera->make_current();

    if (model) {
        // The viewport takes ownership; `_model` only points to the node and stays null when no
        // model was given.
        _model = _viewport->add_child(std::move(model));
        if (!spin) _model->set_rotation(Vec3(0.0, STILL_TURN, 0.0));
    }
    if (spin) set_process(true);
}

std::shared_ptr<Texture> AwardView::picture() const { return _viewport->get_texture(); }

void AwardView::_process(double delta) {
    if (!_spin) return;
    _age += std::max(0.0, delta);
    // The angle follows from the total age, not from added steps, so one turn takes about 4.8
    // seconds at any frame rate.
    if (_model) _model->set_rotation(Vec3(0.0, SPIN_SPEED * _age, 0.0));
}

void AwardView::_draw() { draw_texture_rect(picture(), Rect2(Vec2(0.0), get_size())); }
