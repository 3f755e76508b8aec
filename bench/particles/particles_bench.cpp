// Per-frame cost of the CPU particle simulation (with its multi-mesh update) and of CPU skinning.
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/skeleton_3d.h"

#include <benchmark/benchmark.h>

static void BM_ParticlesFrame(benchmark::State& state) {
    CpuParticles3D p;
    // A fixed seed gives every run the same particles.
    p.set_seed(1);
    p.set_amount(int(state.range(0)));
    p.set_lifetime(2.0);
    p.set_mesh(QuadMesh::create());
    p.set_spread(180);
    p.set_initial_velocity_min(1);
    p.set_initial_velocity_max(4);
    p.set_color_ramp(Gradient::create(Color(1, 1, 1, 1), Color(1, 1, 1, 0)));
    p.set_scale_amount_curve(Curve::create_line(1, 0));
    // As long as one lifetime, so the measured frames start with particles of every age and not
    // with an emitter just switched on.
    p.set_pre_process_time(2.0);
    for (auto _ : state) {
        p.advance(1.0 / 60.0);
        benchmark::DoNotOptimize(p.get_multimesh()->get_visible_instance_count());
    }
    // Counts particles, not frames, so the rates for 40, 260 and 2000 can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticlesFrame)->Arg(40)->Arg(260)->Arg(2000);

// A chain of bones and a strip of vertices bound two bones each, posed and skinned every frame.
static void BM_SkinningFrame(benchmark::State& state) {
    const int bones = 16, verts = int(state.range(0));
    Skeleton3D skel;
    auto skin = Skin::create();
    for (int b = 0; b < bones; ++b) {
        // The skeleton starts empty, so i equals b; the parent index here and the posing loop
        // below rely on that.
        int i = skel.add_bone("b" + std::to_string(b));
        if (b > 0) skel.set_bone_parent(i, b - 1);
        skel.set_bone_rest(i, Transform3D(Basis(1.0), Vec3(0, b ? 1 : 0, 0)));
        // The bind undoes the bone's rest height. Each bone rests one unit above its parent, so
        // bone 3 stands at 3 and its bind moves by -3: unposed, the strip keeps its shape.
        skin->add_bind("b" + std::to_string(b), Transform3D(Basis(1.0), Vec3(0, -b, 0)));
    }
    skel.reset_bone_poses();
    SurfaceArrays a;
    SkinnedMesh::Weights w;
    for (int v = 0; v < verts; ++v) {
        // Spreads the vertices over the chain: of 500, vertex 250 lies at y = 8 and is bound to
        // bones 8 and 9. Past y = 15 the second joint is clamped to bone 15, which then carries
        // both weights.
        float y = float(v) * float(bones) / float(verts);
        a.positions.push_back(glm::vec3(v % 2, y, 0));
        a.normals.push_back(glm::vec3(0, 0, 1));
        uint32_t b = uint32_t(y) % uint32_t(bones);
        w.joints.push_back(glm::uvec4(b, std::min<uint32_t>(b + 1, bones - 1), 0, 0));
        w.weights.push_back(glm::vec4(0.7f, 0.3f, 0, 0));
    }
    // Neighbouring triangles share two vertices, so 500 vertices give 498 triangles.
    for (int v = 0; v + 2 < verts; ++v) {
        a.indices.push_back(uint32_t(v));
        a.indices.push_back(uint32_t(v + 1));
        a.indices.push_back(uint32_t(v + 2));
    }
    auto mesh = SkinnedMesh::create();
    mesh->add_skinned_surface(std::move(a), std::move(w), nullptr);
    auto* mi = skel.create_child<MeshInstance3D>();
    skel.bind_skin(mi, mesh, skin);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        // Adding b shifts the swing from bone to bone, up to 0.3 rad either way, so the whole
        // chain moves in each frame.
        for (int b = 0; b < bones; ++b) skel.set_bone_pose_rotation(b, glm::angleAxis(std::sin(t + b) * 0.3, Vec3(0, 0, 1)));
        skel.force_update();
        benchmark::DoNotOptimize(mi->get_mesh()->get_aabb());
    }
    state.SetItemsProcessed(state.iterations() * verts);
}
BENCHMARK(BM_SkinningFrame)->Arg(500)->Arg(3000);

BENCHMARK_MAIN();
