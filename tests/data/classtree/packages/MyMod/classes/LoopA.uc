class LoopA extends LoopB;
