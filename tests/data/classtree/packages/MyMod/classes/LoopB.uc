class LoopB extends LoopA;
