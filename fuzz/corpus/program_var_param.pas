program P;
const c = 5;
var s: string;
procedure p(var x); begin x := x + 'b'; end;
begin s := 'a'; p(s); s[1] := 'z'; end.