// The one source of orvane_pch_tests, the target that builds the precompiled
// header every test program of the tree reuses (cmake/OrvaneTargets.cmake).
