class Thing extends Helper;
