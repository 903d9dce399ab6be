class Hero extends Object;

function Win();
