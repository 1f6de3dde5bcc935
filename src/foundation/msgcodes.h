#pragma once
// The codes (WParam) of the three window messages. Every layer posts some of
// them, so they live here, below all windows.

// FrontMsg, to the main window (MainHandle).
enum FrontMsgCode : int {
    fmShowReading = 0,
    fmConnected = 1,
    fmDisconnected = 2,
    fmStartTimer = 45,
    fmShowGraph = 80,
    fmWideLayout = 82,
    fmClearStatistics = 83,
    fmIdentified = 101,
    fmProcessReading = 102,
    fmLinkEnded = 105,
    fmGraphPaused = 120,
    fmGraphResumed = 124,
    fmRestoreDmmFunction = 210,
    fmRestoreDmmRange = 211,
    fmClearDmmStatistics = 220,
    fmSyncDmmZero = 230,
    fmShowCursorText = 501,
    fmNewGraphPoint = 600,
    fmFixDecimalSeparator = 4096,
    fmShowAbout = 4099,
    fmDelayedMeasure = 8192,
    fmDelayedDmmRange = 8193,
    fmDelayedDmmStatClear = 8194,
};

// CommMsg, to the communication window (CommHandle).
enum CommMsgCode : int {
    cmMeasureNow = 0,
    cmConnect = 1,
    cmLoggingOff = 2,
    cmDisconnect = 3,
    cmResetProgramClock = 50,
    cmSetProgramClock = 51,
    cmApplySetValues = 101,
    cmResendCommand = 103,
    cmStatisticsCleared = 121,
    cmFlushConsole = 201,
    cmShowDmmMath = 210,
};

// GraphMsg, to the graph window (GraphWindowHandle).
enum GraphMsgCode : int {
    gmRepaint = 1,
};
