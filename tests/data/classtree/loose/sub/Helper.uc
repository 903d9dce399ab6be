class Helper;

var int Help;
