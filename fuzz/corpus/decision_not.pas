unit Unit1; 
function Decide(cds):variant; 
begin 
  Result := 0; 
 if not ((1 > 2) xor (3 < 4)) or ('A' <> 'B') then
     Result := 1;
end; 
end. 
