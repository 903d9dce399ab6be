class Orphan extends MissingParent;

var int Own;
