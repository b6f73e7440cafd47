#pragma once
// The composition root's wiring: fills the start-up hooks with the real subsystems (views and
// controllers, configuration tables, player service, remote log, analytics) and hands the
// control channel what it reports. Called once by ClientRunner::SetUp, after the folders are set
// and before the start scene runs. Main thread only.
struct Settings;

void WireSubsystems(const Settings& settings);
