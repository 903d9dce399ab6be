class TooDeep;
