unit U;
function main: variant;
var s: string;
begin
s := 'abc'; s[2] := 'X'; Result := s[1] + s + #13#10 + 'it''s';
end;
end.