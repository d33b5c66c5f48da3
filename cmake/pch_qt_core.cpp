// The one source of orvane_pch_qt, the target that builds the precompiled Qt
// header every Qt library of the tree reuses (cmake/OrvaneTargets.cmake).
