#pragma once
// Shared vocabulary of every subsystem: actions, value kinds, channels,
// settings categories and the name tables.
