// Two settings in one statement.
const double kBusThresholdDb = -30.0;
const double kBusAttackMs = 5.0, kBusReleaseMs = 40.0;
